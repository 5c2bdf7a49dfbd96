#!/bin/bash
# shellcheck disable=SC2154 # $title, $p1 and the other texts: lib.sh names them after tests/texts
# SPDX-License-Identifier: ISC
# The program drops the bytes it has used from a pipe into the null device.
# In a container or a chroot /dev/null may be anything bound there: only
# the character device 1:3 is taken for it.  Anything else is left alone,
# and the bytes go through the program's own pipe: the answer and the rest
# are exact, nothing of the input is written anywhere, and every run ends.
# Each case runs in a mount namespace of its own, where /dev/null is
# replaced; native builds only, as root or where user namespaces can be
# made.
#
# usage: null_device.sh CASE COMMAND...

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
native_only_ "a mount namespace"
# A namespace of its own, as root, or as the root of a user namespace.
namespace=(unshare --mount --propagation private)
if ! "${namespace[@]}" true 2>/dev/null; then
	namespace=(unshare --user --map-root-user --mount --propagation private)
	"${namespace[@]}" true 2>/dev/null || skip_ "no mount namespace can be made here"
fi

# with_null MOUNT: runs the program on a pipe of two questions, in a
# namespace where the shell code MOUNT has replaced /dev/null first, and
# checks what the run left.  $null is a path the code may use; the
# namespace is entered through the command $around, if a case sets it.
around=()
with_null() {
	printf '3 4\n5 12\n rest\n' >"$tmp/in"
	feed full-pipe "$tmp/in" "${around[@]}" "${namespace[@]}" bash -c '
		null=$1 mount=$2
		shift 2
		eval "$mount" || exit 99
		"$@" >"$null.out" 2>"$null.err"
		echo $? >"$null.status"
		exec timeout --kill-after=5 "$RUN_LIMIT" cat >"$null.rest"' - "$null" "$1" "${program[@]}"
	(($? != 99)) || framework_failure_ "/dev/null can't be replaced: $1"
	cp "$null.out" "$tmp/out" && cp "$null.err" "$tmp/err" && cp "$null.status" "$tmp/status" &&
		cp "$null.rest" "$tmp/rest" ||
		framework_failure_ "no run in the namespace: $1"
	check "$case" 0 "$asked${result}5"$'\n' ''
	same "$case: what is left" $'\n5 12\n rest\n' "$tmp/rest"
}
null=$tmp/null

# A regular file: nothing is written into it.
case_file() {
	printf 'not to be overwritten\n' >"$null"
	with_null 'mount --bind "$null" /dev/null'
	same "$case: the file" $'not to be overwritten\n' "$null"
}

# A FIFO with no reader, where a blocking open would wait for ever.
case_fifo_without_a_reader() {
	mkfifo "$null" || framework_failure_ mkfifo
	with_null 'mount --bind "$null" /dev/null'
}

# A FIFO with a reader, which gets nothing; nor does the program die of
# SIGPIPE when the reader leaves.
case_fifo_with_a_reader() {
	mkfifo "$null" || framework_failure_ mkfifo
	timeout "$run_limit" cat "$null" >"$tmp/read" &
	local reader=$!
	with_null 'mount --bind "$null" /dev/null'
	# An open for reading and writing does not wait, and ends the read.
	exec 3<>"$null" && exec 3>&-
	wait "$reader"
	same "$case: what the FIFO's reader got" '' "$tmp/read"
}

# A terminal, which shows nothing: the namespace's standard output, which
# it binds on /dev/null.
case_terminal() {
	around=("${helper[@]}" other-terminal "$tmp/screen")
	with_null 'mount --bind "$(readlink /proc/$$/fd/1)" /dev/null'
	same "$case: what the terminal showed" '' "$tmp/screen"
}

# Other character devices.
case_zero() {
	with_null 'mount --bind /dev/zero /dev/null'
}
case_full() {
	with_null 'mount --bind /dev/full /dev/null'
}

# A directory, and nothing at all, in a /dev of the namespace's own.
case_directory() {
	with_null 'mount -t tmpfs none /dev && mkdir /dev/null'
}
case_missing() {
	with_null 'mount -t tmpfs none /dev'
}

run_case

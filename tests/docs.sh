#!/bin/bash
# shellcheck disable=SC2154 # $title, $p1 and the other texts: lib.sh names them after tests/texts
# SPDX-License-Identifier: ISC
# What the README and the manual pages show is what the program does: every
# example session is run through the built program and must give the bytes
# shown, and every diagnostic and reason that they list is a text of
# tests/texts.  The plain C reader of the benchmarks writes the same texts.
#
# usage: docs.sh CASE COMMAND...

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
source_dir=$(cd "$tests_dir/.." && pwd)

# The program as `ipotenusa` on the PATH of the examples.
mkdir "$tmp/bin" || framework_failure_ mkdir
printf '#!/bin/sh\nexec %s "$@"\n' "$(printf '%q ' "${program[@]}")" >"$tmp/bin/ipotenusa"
chmod +x "$tmp/bin/ipotenusa"

# example NAME FILE: runs the example in FILE, which holds a command line
# that starts with "$ " (and may go on in lines that start with "> "), then
# what it writes.  A prompt followed by a number on its line is the answer
# typed at a terminal: it goes to standard input, and it and its newline
# are not part of the output.
example() {
	local name=$1 command='' input='' expected='' line answer
	while IFS= read -r line; do
		if [[ -z $command && $line == '$ '* ]] || [[ -n $command && -z $expected && $line == '> '* ]]; then
			command+="${line:2}"$'\n'
			continue
		fi
		answer=
		[[ $line == "$p1"?* ]] && answer=${line#"$p1"}
		[[ $line == "$p2"?* ]] && answer=${line#"$p2"}
		if [[ $answer =~ ^[-+]?[0-9]+$ ]]; then
			input+=$answer$'\n'
			expected+=${line%"$answer"}
		else
			expected+=$line$'\n'
		fi
	done <"$2"
	[[ -n $command ]] || framework_failure_ "$name: no command"
	printf '%s' "$input" | PATH="$tmp/bin:$PATH" bash -c "$command" >"$tmp/out" 2>&1
	same "$name: $(head -1 <<<"$command")" "$expected" "$tmp/out"
}

# examples NAME FILE START END [SED]: each block of FILE between a line
# START and a line END, made plain text by SED, is an example; a block that
# opens with more than START (a README's ```sh) is not.
examples() {
	local name=$1 file=$2 n=0 example
	awk -v start="$3" -v end="$4" -v dir="$tmp/example" '
		inside && $0 == end { inside = 0; next }
		!inside && index($0, start) == 1 { inside = 1; take = $0 == start; n += take; next }
		inside && take { print > (dir "." n) }' "$file" || framework_failure_ "awk on $file"
	for example in "$tmp"/example.*; do
		[[ -e $example ]] || framework_failure_ "no example in $file"
		n=$((n + 1))
		[[ -z ${5-} ]] || sed -i "$5" "$example"
		example "$name, example $n" "$example"
		rm -f "$example"
	done
}

# roff TEXT: TEXT as a manual page's source writes it.
roff() {
	local text=${1//\\/\\e}
	printf '%s' "${text//-/\\-}"
}

case_readme() {
	examples README "$source_dir/README.md" '```' '```'
}

# The source of each page: its examples, the diagnostics it lists (N for
# the leg, X for the word, a word in capitals for the reason), and the
# reasons' texts.
case_manual_pages() {
	local page prefix=${leg1%%1: } text
	for page in "$source_dir"/man/ipotenusa.1.in "$source_dir"/man/ipotenusa.it.1.in; do
		examples "${page##*/}" "$page" .EX .EE 's/\\f[BIP]//g; s/\\-/-/g; s/\\e/\\/g'
		for text in ".BI \"$prefix\" N \": $nan\"\"\" X \"\"\"\"" ".BI \"$prefix\" N \": $ended\"" \
			".BI \"$prefix\" N \": $(roff "$range")\"" ".BI \"$prefix\" N \": $read_error\" " \
			".BI \"$(roff "$write_error")\" "; do
			grep -qF -- "$text" "$page" ||
				flunk "${page##*/}: no line that starts $text"
		done
		for text in ${!reason_*}; do
			grep -qxF ".B \"${!text}\"" "$page" ||
				flunk "${page##*/}: no reason \"${!text}\""
		done
	done
}

# The texts as a C string writes them.
case_scanf_reference() {
	local text
	for text in "$title" "$p1" "$p2" "$result"; do
		text=${text//$'\n'/\\n}
		grep -qF -- "\"$text" "$source_dir/bench/scanf_reference.c" ||
			flunk "scanf_reference.c: no text \"$text"
	done
}

run_case

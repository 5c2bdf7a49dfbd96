#!/bin/bash
# SPDX-License-Identifier: ISC
# Runs one case of the dialogue table (dialogue.cases) through the program,
# with the case's input as a file on standard input, and compares the exit
# status, standard output and standard error with the row.
#
# usage: run-case.sh TABLE NAME COMMAND...

table=$1 name=$2
shift 2
source "$(dirname "$0")/lib.sh"

row=
while IFS= read -r line; do
	if [[ $line == "$name"$'\t'* ]]; then
		row=$line
		break
	fi
done <"$table"
[[ -n $row ]] || framework_failure_ "no case named $name in $table"

readarray -d $'\t' -t field < <(printf '%s' "$row")
stdout=${field[2]-}
stdout=${stdout//'{T}'/$title}
stdout=${stdout//'{P1}'/$p1}
stdout=${stdout//'{P2}'/$p2}

# The fields are in the escapes of printf's %b.
printf '%b' "${field[1]-}" >"$tmp/in"
printf -v stdout '%b' "$stdout"
printf -v stderr '%b' "${field[4]-}"
run "$tmp/in"
check "$name" "${field[3]-}" "$stdout" "$stderr"
finish

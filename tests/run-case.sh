#!/bin/bash
# shellcheck disable=SC2154 # $title, $p1 and the other texts: lib.sh names them after tests/texts
# SPDX-License-Identifier: ISC
# Runs one case of the dialogue table (dialogue.cases) through the program,
# with the case's input as a file on standard input, and compares the exit
# status, standard output and standard error with the row.
#
# usage: run-case.sh TABLE NAME COMMAND...

table=$1 name=$2
shift 2
# shellcheck source=lib.sh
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
printf '%b' "${field[1]-}" >"$tmp/in"
expand stdout "${field[2]-}" "$table: $name"
expand stderr "${field[4]-}" "$table: $name"
run "$tmp/in"
check "$name" "${field[3]-}" "$stdout" "$stderr"
finish

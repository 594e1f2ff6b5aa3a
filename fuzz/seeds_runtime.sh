#!/bin/sh
# Writes the seed corpora of the runtime's fuzz targets (gpath_env and
# find_pattern) into fuzz/corpus/.  Each seed is readable text: for
# gpath_env a variable's value, a newline and a path; for find_pattern a
# pattern, a zero byte and a name.
set -e
top=$(cd "$(dirname "$0")" && pwd)/corpus
g=$top/gpath_env
f=$top/find_pattern
mkdir -p "$g" "$f"
printf '\n/tmp/../tmp/./x' >"$g/dots"
printf '/tmp\n$ZT_FUZZ_V/new' >"$g/variable"
printf 'd\n${ZT_FUZZ_V}/e/../f' >"$g/braced"
printf '\n~/a' >"$g/home"
printf '\n~root/x' >"$g/user"
printf '\nd/e/../../f//g' >"$g/relative"
printf '*\0name' >"$f/star"
printf 'a*.c\0abc.c' >"$f/suffix"
printf '?x\0ax' >"$f/question"
printf '[ab]x\0bx' >"$f/bracket"
printf '\\*\0*' >"$f/escaped"
printf '$^.\0$^.' >"$f/metachars"

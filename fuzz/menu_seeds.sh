#!/bin/sh
# Writes the seed corpora of the menu file and list file fuzz targets:
#   fuzz/corpus/menu_file/  menu descriptions of each screen kind
#   fuzz/corpus/list_file/  one list of each kind; the first byte picks the
#                           kind (0 plain, 1 printer, 2 terminal)
# List files: a field ends with DC2 (octal 022) and a newline, a record with
# ENQ (octal 005) and a newline; octal 251 is read as '-'.
set -eu
cd "$(dirname "$0")/corpus"
mkdir -p menu_file list_file

printf '%s\n' "Comment=Install directory" "CHECK_DIR=warn_inst" "MAKE_DIR=yes" \
    "VERIFY_NUM=no" "Input=Directory:" > menu_file/input
printf '%s\n' "Comment=Choose the parts to install." "Comment=DONE" "MultiSelect=Base" \
    "MultiSelect=Fonts" "OK_BUTTON=Next" "CANCEL_BUTTON=" > menu_file/multi
printf '%s\n' "HELP_READS=readme" "InputFile=l_plain" "SingleSelect=x" > menu_file/plain
printf '%s\n' "PRINTERS_BTH=l_prs" "LIST_BUTTON=List" "ALL_BUTTON=All" "NONE_BUTTON=None" \
    "MUST_SELECT=yes" > menu_file/printers
printf '%s\n' "PATTERN_DIR=trs" "FIND_BUTTON=Find" "SEARCH_LINE=Find:" "INFO_BUTTON=Info" \
    "InputTrs=l_trs" > menu_file/terminals
printf '%s\n' "Comment=Printers and their destinations." "PRINTERS_CHR=l_prs" \
    "ASSIGN_BUTTON=Assign" "DEST_FILE=ztdest.def" "SETTING_GUI=.ztc60.set" > menu_file/assign

printf '\000Alpha\022\n-Other\022\nx\251y\022\n' > list_file/plain
printf '\001header\005\nLaser\022\nshort\022\nextra\022\n\005\nInk\022\nc\022\n' > list_file/printer
printf '\002hdr\005\nVT 100\022\n1\022\nvt100\022\nvt100a\022\nt\022\nLine1\rLine2\022\ng\022\n\005\n' \
    > list_file/terminal

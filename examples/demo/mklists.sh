#!/bin/sh
# Writes the terminal list shared/l_trms and the printer list shared/l_prts.  List files are fields ended by
# DC2 (octal 022) and a newline; a record ends with ENQ (octal 005) and a
# newline.  A terminal record has seven fields: name shown, support category,
# list name, ZTTERM52 variable, template, description (lines separated by
# carriage returns) and graphics type.
set -e
out=shared/l_trms

field() { printf '%s\022\n' "$1"; }
record() {
    field "$1"; field "$2"; field "$3"; field "$4"; field "$5"
    printf '%s\022\n' "$6" | tr '|' '\r'
    field "$7"
    printf '\005\n'
}

{
    printf 'terminal list 1\005\n'
    record "AT&T 605 terminal" "Supported" "att605" "att605" "std" \
        "AT&T 605 in native mode|Function keys F1 to F8" "none"
    record "DEC VT100 and compatibles" "Supported" "vt100" "vt100" "std" \
        "Digital VT100|Ansi cursor keys|80 or 132 columns" "none"
    record "DEC VT220" "Supported" "vt220" "vt220" "std" \
        "Digital VT220 with the VT200 keyboard|Do and Help keys are used" "none"
    record "DEC VT320" "Supported" "vt320" "vt220" "std" \
        "Digital VT320, handled as a VT220" "none"
    record "HP 2392A" "Limited" "hp2392" "hp2392" "hp" \
        "Hewlett-Packard 2392A|Use the terminal in HP mode" "none"
    record "IBM 3151" "Limited" "ibm3151" "ibm3151" "ibm" \
        "IBM 3151 ASCII display station" "none"
    record "Linux console" "Supported" "linux" "linux" "std" \
        "The text console of a Linux system" "none"
    record "Sun workstation console" "Supported" "sun" "sun" "std" \
        "The console of a Sun workstation|Function keys L1 to L10" "none"
    record "Tektronix 4105" "Graphics" "tek4105" "tek4105" "tek" \
        "Tektronix 4105 colour graphics terminal|Text in the dialog area" "tek4105"
    record "Wyse 50" "Supported" "wy50" "wy50" "std" \
        "Wyse 50 and 50+|Function keys F1 to F16" "none"
    record "Wyse 60" "Supported" "wy60" "wy60" "std" \
        "Wyse 60 in native personality" "none"
    record "X11 terminal emulator (xterm)" "Supported" "xterm" "xterm" "std" \
        "Terminal window of the X Window System|Mouse is not used" "none"
} > "$out"

# A printer record has two fields: the printer's name and its category,
# whose length says which suites the printer serves (up to 13 characters
# the character suite, 14 to 23 the graphical one, more both).  The list
# is sorted as the printer menus expect it; a name beginning with '-'
# comes last.
out=shared/l_prts
printer() { field "$1"; field "$2"; printf '\005\n'; }
{
    printf 'printer list 1\005\n'
    printer "Acme Laser 4" "laser, text and graphics"
    printer "Acme Laser 4 PS" "PostScript laser"
    printer "Bolt Dot 24" "dot matrix"
    printer "Crest InkJet 500" "ink jet, graphics"
    printer "Generic PostScript" "PostScript, any model"
    printer "Generic text printer" "plain text"
    printer "Nova Color 800" "colour laser, graphics"
    printer "-Line printer" "line printer"
} > "$out"

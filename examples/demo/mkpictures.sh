#!/bin/sh
# Writes the pictures of the graphical installer into shared/: the picture
# beside every menu (vexla.xpm2) and the three pictures of the progress
# screen, listed in l_xpm2.  Run from this directory:
#   sh mkpictures.sh ../../bench/gui/mkpicture.py
set -e
mk=${1:?usage: sh mkpictures.sh PATH/TO/mkpicture.py}
python3 "$mk" shared/vexla.xpm2 --size 120x220 --colours 48 --seed 7 --hue 0.55
python3 "$mk" shared/step1.xpm2 --size 610x336 --colours 64 --seed 11 --hue 0.55
python3 "$mk" shared/step2.xpm2 --size 610x336 --colours 64 --seed 12 --hue 0.08
python3 "$mk" shared/step3.xpm2 --size 610x336 --colours 64 --seed 13 --hue 0.75
printf 'shared/step1.xpm2\nshared/step2.xpm2\nshared/step3.xpm2\n' > shared/l_xpm2

#!/bin/sh
# The demo install script.  It runs the install menus one after the other
# with the installer and acts on each exit status as the suite's install
# scripts do:
#   0   the menu was answered: on to the next one
#   52  Prev: back to the menu before
#   51  the user cancelled: stop
# What every answered menu left in .zttemp and .ztlist is added to
# results.log, and the files themselves are kept in results/ (MENU.zttemp,
# MENU.ztlist; the last answer of each menu).  Run it from the install area:
#   ZTINST=/path/to/ztinstc sh install.sh
# With ZTRECORD=FILE set the answers are also recorded in FILE; with
# ZTREPLAY=FILE they are taken from FILE, and no menu is shown (see
# ztresponse(5)).
ZTINST=${ZTINST:-ztinstc}
log=results.log
: > "$log"
rm -rf results
mkdir results

# "copy" is the copying of the files: the graphical installer shows its
# progress screen meanwhile.  "prnt" chooses the printers to install and
# "asgn" gives them their destinations: it writes the printer
# configuration files (shared/.asgn and the record files) instead of
# .zttemp and .ztlist.
menus="agre instdir comp term prnt asgn read copy done"
count=$(echo $menus | wc -w)
step=1

# The answer given to a menu is handed back as its seed when the user comes
# back to it, so earlier choices are kept.  Menu names are this script's
# own, so they are safe in a variable name.
get_seed() { eval "printf '%s' \"\${seed_$1-}\""; }
set_seed() { eval "seed_$1=\$2"; }

# A result file as the log shows it: control bytes made visible.
show() {
    if [ -s "$1" ]; then cat -v "$1"; [ -n "$(tail -c 1 "$1")" ] && echo; else echo "(empty)"; fi
}

# The copying (only pretended here): shared/l_pcnt grows by one byte per
# percent.  With ztinstg its progress screen shows the bar and the pictures
# of shared/l_xpm2 and ends by itself after 100 percent (status 0), or on
# Cancel (status 51, and shared/cancel made).  ZTDEMO_PACE is the time one
# percent takes, in seconds.
# What a menu left: .zttemp and .ztlist, or on the printer assignment
# menu (with assignments) the printer configuration files.
results() {
    if [ ! -e .zttemp ] && [ -e shared/.asgn ]; then
        echo "-- the printer configuration files were written"
        return
    fi
    echo "-- .zttemp:"; show .zttemp
    echo "-- .ztlist:"; show .ztlist
}

# The result files of an answered menu, kept as they are.
keep() {
    for f in .zttemp .ztlist; do
        if [ -e "$f" ]; then cp "$f" "results/$1$f"; else rm -f "results/$1$f"; fi
    done
}

copy_files() {
    : > shared/l_pcnt
    rm -f shared/cancel
    case $(basename "$ZTINST") in
    ztinstg*)
        "$ZTINST" stat &
        pid=$!
        n=0
        while [ "$n" -le 100 ] && kill -0 "$pid" 2>/dev/null; do
            sleep "${ZTDEMO_PACE:-0.4}"
            printf x >> shared/l_pcnt
            n=$((n + 1))
        done
        wait "$pid"
        ;;
    *)
        echo "Copying files..."
        n=0
        while [ "$n" -le 100 ]; do
            printf x >> shared/l_pcnt
            n=$((n + 1))
        done
        ;;
    esac
}

set_seed instdir "$PWD/suite"
while [ "$step" -le "$count" ]; do
    menu=$(echo $menus | cut -d' ' -f"$step")
    seed=$(get_seed "$menu")
    rm -f .zttemp .ztlist
    if [ "$menu" = copy ]; then
        copy_files
    elif [ -n "$seed" ]; then
        "$ZTINST" "$menu" "$seed"
    else
        "$ZTINST" "$menu"
    fi
    status=$?
    case $status in
    0)
        if [ "$menu" = copy ]; then
            echo "== copy: files copied (status 0)" >> "$log"
            step=$((step + 1))
            continue
        fi
        {
            echo "== $menu: OK (status 0)"
            results
        } >> "$log"
        keep "$menu"
        # The printers chosen are the list of the assignment menu: the
        # entries of .ztlist are records of a printer list.
        if [ "$menu" = prnt ]; then cp .ztlist shared/l_chosen; fi
        # A selection line ends with a newline; a typed answer has none.
        set_seed "$menu" "$(head -n 1 .zttemp 2>/dev/null)"
        step=$((step + 1))
        ;;
    52)
        {
            echo "== $menu: Prev (status 52), back one menu"
            results
        } >> "$log"
        [ "$step" -gt 1 ] && step=$((step - 1))
        ;;
    51)
        echo "== $menu: cancelled (status 51), no result files" >> "$log"
        echo "Installation cancelled."
        exit 51
        ;;
    *)
        echo "== $menu: status $status" >> "$log"
        echo "The menu $menu ended with status $status; installation stopped."
        exit "$status"
        ;;
    esac
done

echo "Demo installation finished."
echo "Install directory: $(get_seed instdir)"
echo "Components:        $(get_seed comp)"
exit 0

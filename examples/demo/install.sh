#!/bin/sh
# The demo install script.  It runs the install menus one after the other
# with the installer and acts on each exit status as the suite's install
# scripts do:
#   0   the menu was answered: on to the next one
#   52  Prev: back to the menu before
#   51  the user cancelled: stop
# What every answered menu left in .zttemp and .ztlist is added to
# results.log.  Run it from the install area:
#   ZTINST=/path/to/ztinstc sh install.sh
ZTINST=${ZTINST:-ztinstc}
log=results.log
: > "$log"

menus="agre instdir comp term read done"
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

set_seed instdir "$PWD/suite"
while [ "$step" -le "$count" ]; do
    menu=$(echo $menus | cut -d' ' -f"$step")
    seed=$(get_seed "$menu")
    rm -f .zttemp .ztlist
    if [ -n "$seed" ]; then
        "$ZTINST" "$menu" "$seed"
    else
        "$ZTINST" "$menu"
    fi
    status=$?
    case $status in
    0)
        {
            echo "== $menu: OK (status 0)"
            echo "-- .zttemp:"; show .zttemp
            echo "-- .ztlist:"; show .ztlist
        } >> "$log"
        # A selection line ends with a newline; a typed answer has none.
        set_seed "$menu" "$(head -n 1 .zttemp 2>/dev/null)"
        step=$((step + 1))
        ;;
    52)
        {
            echo "== $menu: Prev (status 52), back one menu"
            echo "-- .zttemp:"; show .zttemp
            echo "-- .ztlist:"; show .ztlist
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

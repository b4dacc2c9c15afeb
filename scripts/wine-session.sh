# Sourced by the scripts that run the Windows build under Wine (test.sh's Windows pass,
# measure-windows.sh). start_wine_session PREFIX [virtual-desktop] makes a fresh Wine prefix in
# PREFIX with an X server of its own and one wineserver kept up for the session, and ends them
# both, and every Wine process with them, when the calling shell exits (end_wine_session, its
# EXIT trap; call it in a subshell whose traps it may take). With virtual-desktop, Wine's
# programs share a desktop window of the screen's size, as they would on Windows.

start_wine_session() {
    local prefix=$1 desktop=${2:-}
    export WINEPREFIX=$prefix WINEDEBUG=-all
    # No Mono or Gecko: nothing here needs them, and the prefix is made without asking for them.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # A session killed outright (SIGKILL) left its wineserver up: end it with its prefix.
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    trap 'exit 130' INT
    trap 'exit 143' TERM
    # Xvfb writes the number of the display it took to descriptor 3.
    local displayFile=$WINEPREFIX.display
    : >"$displayFile"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$displayFile" >/dev/null 2>&1 &
    wine_session_xvfb=$!
    trap end_wine_session EXIT
    until [ -s "$displayFile" ]; do
        kill -0 "$wine_session_xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; return 1; }
        sleep 0.1
    done
    export DISPLAY=:$(cat "$displayFile")
    wineserver -p
    # wineboot starts Wine's own services in this server's session before any program does: a
    # test that started them itself hung at its end when ctest ran two at once.
    local log=$WINEPREFIX.log
    wineboot -i >"$log" 2>&1 || { cat "$log" >&2; return 1; }
    # Wine lacks Arial, Times New Roman and Microsoft Sans Serif (GDI+'s sans-serif), and GDI+
    # then draws no text: the Liberation faces take their place with their metrics. Tahoma is
    # Wine's own.
    local face
    for face in "Arial=Liberation Sans" "Times New Roman=Liberation Serif" \
        "Microsoft Sans Serif=Liberation Sans"; do
        wine_setting 'HKCU\Software\Wine\Fonts\Replacements' "${face%%=*}" "${face#*=}" "$log"
    done
    if [ "$desktop" = virtual-desktop ]; then
        # Only there does mouse input reach a low-level mouse hook as it does on Windows, and
        # there Wine draws the title bars that the drag tests take.
        wine_setting 'HKCU\Software\Wine\Explorer' Desktop Default "$log"
        wine_setting 'HKCU\Software\Wine\Explorer\Desktops' Default 1280x1024 "$log"
        # The first program made the session's desktop, before the settings: a new session
        # makes it anew with them.
        wineserver -k
        wineserver -w
        wineserver -p
        wineboot >>"$log" 2>&1 || { cat "$log" >&2; return 1; }
    fi
}

end_wine_session() {
    wineserver -k 2>/dev/null || true
    wineserver -w
    kill "$wine_session_xvfb" 2>/dev/null || true
}

# wine_processes PATTERN: the ids of this session's Wine processes whose command line matches
# PATTERN (an extended regular expression, as pgrep takes it), one a line.
wine_processes() {
    local pid
    for pid in $(pgrep -f "$1" || true); do
        if grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null; then
            echo "$pid"
        fi
    done
}

# wine_setting KEY NAME VALUE LOG: a string value in the prefix's registry.
wine_setting() {
    wine reg add "$1" /v "$2" /d "$3" /f >>"$4" 2>&1 || { cat "$4" >&2; return 1; }
}

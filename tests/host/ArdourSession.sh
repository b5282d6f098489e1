#!/usr/bin/env bash
# The VST3 bundle in a real host: Ardour's headless Lua session tool on a JACK server with
# its dummy driver. The first run finds the plug-in in ~/.vst3, inserts it on a stereo
# track monitoring its input, measures the track with a sine sent in, sets the output gain
# to -12 dB, measures again and saves the session. A second run opens the saved session and
# finds the parameters and the processed audio as they were.
#
# Ardour's own teardown of a session on the JACK backend sometimes never ends (its graph
# threads wait for each other while the session is destroyed), and leaving through os.exit
# sometimes crashes in the exit handlers; so each run reports "done" once its work is saved
# and is then ended by its process id.
#
# Arguments: <VST3 bundle> <JACK probe>
source "$(dirname "$0")/../standalone/ShellTestKit.sh"
bundle="$(cd "$1" && pwd)"; probe="$2"

# The host needs no display, but the framework inside the plug-in opens one, ":0" when
# none is named, and a display that vanishes under it ends the host: it gets its own.
start_display 640x480
start_jack
new_home
mkdir -p "$HOME/.vst3"
cp -a "$bundle" "$HOME/.vst3/"  # with its time: Ardour ignores a scan no newer than the module
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$HOME/.vst3/$(basename "$bundle")" \
    || fail "Ardour's scanner rejected the bundle"

session="$HOME/session"
measure="os.execute (\"'$probe' 'ardour:EQ/audio_in 1' 'ardour:EQ/audio_in 2' 'ardour:Master/audio_out 1' 'ardour:Master/audio_out 2' > '$HOME/gain' \")
         local f = io.open ('$HOME/gain'); local g = f:read ('l'); f:close ()"

cat > "$HOME/create.lua" <<LUA
AudioEngine:set_backend ("JACK", "ardour", "")
assert (create_session ("$session", "session", 48000), "no session")
local plugin = ARDOUR.LuaAPI.new_plugin (Session, "$kit_title", ARDOUR.PluginType.VST3, "")
assert (not plugin:isnil (), "the plug-in was not found")
local track = Session:new_audio_track (2, 2, nil, 1, "EQ", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
assert (track:add_processor_by_index (plugin, 0, nil, true), "the plug-in was not inserted")
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
print ("parameter 0: " .. plugin:to_insert ():plugin (0):parameter_label (0))
do $measure print ("through the plug-in: " .. g) end
ARDOUR.LuaAPI.set_processor_param (plugin, 0, 0.25)  -- "Ausgang" -12 dB
ARDOUR.LuaAPI.set_processor_param (plugin, 1, 1)     -- "Band 1 vorhanden"
do $measure print ("output gain set: " .. g) end
Session:save_state ("", false, false, false, false, false)
print ("done")
io.stdout:flush ()
while true do sleep (1) end
LUA

cat > "$HOME/reopen.lua" <<LUA
AudioEngine:set_backend ("JACK", "ardour", "")
assert (load_session ("$session", "session"), "the session did not open")
local plugin = Session:route_by_name ("EQ"):nth_plugin (0)
assert (not plugin:isnil (), "the plug-in is not on the track")
print ("values: " .. ARDOUR.LuaAPI.get_processor_param (plugin, 0) .. " " .. ARDOUR.LuaAPI.get_processor_param (plugin, 1))
do $measure print ("reopened: " .. g) end
print ("done")
io.stdout:flush ()
while true do sleep (1) end
LUA

run_done() { grep -qx done "$HOME/$run.log" || ! kill -0 "$ardour"; }
for run in create reopen; do
    ardour7-lua "$HOME/$run.lua" < /dev/null > "$HOME/$run.log" 2>&1 &
    ardour=$!
    kit_pids+=($ardour)
    wait_until 120 run_done
    kill -9 "$ardour" 2>/dev/null || true
    wait "$ardour" 2>/dev/null || true
    grep -qx done "$HOME/$run.log" || fail "Ardour's $run run failed: $(grep -v "^Cannot\|^jack server\|^JackShm" "$HOME/$run.log")"
done
result() { sed -n "s/^$1: //p" "$HOME/create.log" "$HOME/reopen.log"; }

[ "$(result "parameter 0")" = "Ausgang" ] || fail "Ardour lists \"$(result "parameter 0")\" as the first parameter"
read -r throughLeft throughRight <<< "$(result "through the plug-in")"
for name in "output gain set" "reopened"; do
    read -r left right <<< "$(result "$name")"
    awk -v l="$left" -v r="$right" -v tl="$throughLeft" -v tr="$throughRight" \
        'BEGIN { d1 = l - tl + 12; d2 = r - tr + 12; exit !(d1 < 0.1 && d1 > -0.1 && d2 < 0.1 && d2 > -0.1) }' \
        || fail "$name: measured $left $right dB against $throughLeft $throughRight dB without the gain, not 12 dB less"
done
[ "$(result values)" = "0.25 1.0" ] || fail "the reopened session holds the values $(result values) instead of 0.25 1.0"
echo "Ardour inserts, runs, saves and reopens the plug-in"

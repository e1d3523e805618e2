#!/usr/bin/env bash
# shellcheck disable=SC2015  # "test && test || die" is meant that way
# ardour-host-check.sh - load audio plug-ins into a headless Ardour 7 session
# (Debian package "ardour", Dummy audio backend, no X display) and check that
# they are found, instantiate, make sound from MIDI and survive a session
# save/close/reload. See README.md next to this file.
#
# Exit code: number of failed checks (0 = all passed); 125 = could not run.

set -u

PROG=${0##*/}
HERE=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)

usage () {
	cat <<EOF
Usage: $PROG [options] --chain PLUGIN[,PLUGIN...] [--chain ...]

Each --chain becomes one MIDI track in a headless Ardour session:
  note generator -> PLUGIN -> PLUGIN -> ...
PLUGIN is a VST3 bundle (*.vst3) or a VST2 shared object (*.so). Append #NAME
to pick one plug-in from a file that holds several (e.g. Foo.vst3#Foo Synth).

Checks (one line each: "PASS name" or "FAIL name: reason"):
  load T.P   plug-in P of track T is indexed by Ardour's scanner and instantiated
  audio T    (with --expect-audio) track T's output peak is above the threshold
             and contains no NaN/Inf
  state T.P  every automatable parameter is set to a seeded value away from its
             default; after save, close and reload the plug-in reports the same
             values (discrete parameters compared after quantising to their steps)
  host       ardour7-lua exited with 0 and reached the end of the script

Options:
  --chain LIST        plug-ins for one track, comma-separated, in signal order
  --expect-audio      check that every track produces audio
  --threshold DB      audio threshold in dBFS (default -60)
  --notes LIST        MIDI notes of the chord (default 60,64,67)
  --pattern P         repeat: re-strike the chord every beat, half a beat long;
                      hold: hold it for the whole run (default repeat)
  --velocity N        note-on velocity 1-127 (default 100)
  --channel N         MIDI channel 1-16 (default 1)
  --seconds S         how long the transport rolls (default 4)
  --bpm BPM           session tempo, also the note generator's beat (default 120)
  --seed N            seed for the parameter values (default 1)
  --tolerance F       allowed difference for continuous parameters, as a
                      fraction of the parameter's range (default 0.001)
  --no-state          skip the save/reload state check
  --strict-state      before reloading, delete Ardour's own copy of the
                      parameter values from the session file, so only the
                      plug-in's saved state can restore them (Ardour normally
                      re-applies its copy, which hides VST2 state bugs)
  --midi-bypass       keep Ardour's automatic MIDI bypass around plug-ins that
                      have no MIDI output (default: blocked, so a plug-in in the
                      middle of a chain must itself pass or produce MIDI)
  --rate HZ           sample rate (default 48000)
  --buffer N          samples per period (default 512)
  --timeout S         kill Ardour after S seconds (default 300)
  --log FILE          write the log here (default: next to the temp folder)
  --keep              keep the temp folder (private HOME, session, plug-in cache)
  -h, --help          this text

Environment: ARDOUR_LUA (default ardour7-lua), ARDOUR_LIBDIR (default
/usr/lib/ardour7, holds ardour-vst3-scanner and ardour-vst-scanner).
Exit code: number of failed checks; 125 if the check could not run at all.
EOF
}

die () { echo "$PROG: $*" >&2; exit 125; }

# ---------------------------------------------------------------- options
CHAINS=()
EXPECT_AUDIO=0
THRESHOLD=-60
NOTES=60,64,67
PATTERN=repeat
VELOCITY=100
CHANNEL=1
RUN_SECONDS=4
BPM=120
SEED=1
TOLERANCE=0.001
STATE=1
MIDI_BYPASS=0
STRICT_STATE=0
RATE=48000
BUFFER=512
TIMEOUT=300
LOG=
KEEP=0
ARDOUR_LUA=${ARDOUR_LUA:-ardour7-lua}
ARDOUR_LIBDIR=${ARDOUR_LIBDIR:-/usr/lib/ardour7}

while [ $# -gt 0 ]; do
	opt=$1
	val=
	case $opt in
		--*=*) val=${opt#*=}; opt=${opt%%=*} ;;
	esac
	case $opt in
		--chain|--threshold|--notes|--pattern|--velocity|--channel|--seconds|--bpm|--seed|--tolerance|--rate|--buffer|--timeout|--log)
			if [ -z "$val" ]; then
				[ $# -ge 2 ] || die "$opt needs a value"
				val=$2
				shift
			fi ;;
	esac
	case $opt in
		--chain)        CHAINS+=("$val") ;;
		--expect-audio) EXPECT_AUDIO=1 ;;
		--threshold)    THRESHOLD=$val ;;
		--notes)        NOTES=$val ;;
		--pattern)      PATTERN=$val ;;
		--velocity)     VELOCITY=$val ;;
		--channel)      CHANNEL=$val ;;
		--seconds)      RUN_SECONDS=$val ;;
		--bpm)          BPM=$val ;;
		--seed)         SEED=$val ;;
		--tolerance)    TOLERANCE=$val ;;
		--no-state)     STATE=0 ;;
		--midi-bypass)  MIDI_BYPASS=1 ;;
		--strict-state) STRICT_STATE=1 ;;
		--rate)         RATE=$val ;;
		--buffer)       BUFFER=$val ;;
		--timeout)      TIMEOUT=$val ;;
		--log)          LOG=$val ;;
		--keep)         KEEP=1 ;;
		-h|--help)      usage; exit 0 ;;
		*)              usage >&2; die "unknown option: $1" ;;
	esac
	shift
done

[ ${#CHAINS[@]} -gt 0 ] || { usage >&2; die "at least one --chain is needed"; }

is_uint ()  { [[ $1 =~ ^[0-9]+$ ]]; }
is_num ()   { [[ $1 =~ ^-?[0-9]+([.][0-9]+)?$ ]]; }
is_pos ()   { [[ $1 =~ ^[0-9]+([.][0-9]+)?$ ]] && [[ ! $1 =~ ^0+([.]0+)?$ ]]; }

is_num "$THRESHOLD"   || die "--threshold must be a number (dBFS)"
is_pos "$RUN_SECONDS" || die "--seconds must be a positive number"
is_pos "$BPM"         || die "--bpm must be a positive number"
[[ $TOLERANCE =~ ^[0-9]+([.][0-9]+)?$ ]] || die "--tolerance must be a number >= 0"
is_uint "$SEED"       || die "--seed must be a non-negative integer"
is_uint "$RATE"    && [ "$RATE" -ge 8000 ]   || die "--rate must be an integer >= 8000"
is_uint "$BUFFER"  && [ "$BUFFER" -ge 16 ]   || die "--buffer must be an integer >= 16"
is_uint "$TIMEOUT" && [ "$TIMEOUT" -ge 10 ]  || die "--timeout must be an integer >= 10"
is_uint "$VELOCITY" && [ "$VELOCITY" -ge 1 ] && [ "$VELOCITY" -le 127 ] || die "--velocity must be 1-127"
is_uint "$CHANNEL" && [ "$CHANNEL" -ge 1 ] && [ "$CHANNEL" -le 16 ]     || die "--channel must be 1-16"
case $PATTERN in hold|repeat) ;; *) die "--pattern must be 'hold' or 'repeat'" ;; esac
IFS=, read -r -a note_list <<< "$NOTES"
[ ${#note_list[@]} -gt 0 ] || die "--notes is empty"
for n in "${note_list[@]}"; do
	is_uint "$n" && [ "$n" -le 127 ] || die "--notes: '$n' is not a MIDI note number 0-127"
done
NOTES_LUA=$(IFS=,; echo "${note_list[*]}")
NOTES_LUA=${NOTES_LUA//,/, }

command -v "$ARDOUR_LUA" >/dev/null 2>&1 || die "$ARDOUR_LUA not found (apt-get install -y --no-install-recommends ardour)"
for s in ardour-vst3-scanner ardour-vst-scanner; do
	[ -x "$ARDOUR_LIBDIR/$s" ] || die "$ARDOUR_LIBDIR/$s not found (set ARDOUR_LIBDIR?)"
done
for f in ardour-host-check.lua dsp/host_check_notegen.lua dsp/host_check_probe.lua; do
	[ -f "$HERE/$f" ] || die "missing $HERE/$f"
done

# ---------------------------------------------------------------- plug-in list
declare -A LABEL=() PTYPE=() SRC=() LINK=() LNAME=() SEL=() SLOT_OF=() SCAN_RC=() SCAN_MSG=()
IDS=()          # every chain position, "T.P"
SLOTS=()        # unique plug-in files, by resolved path
NTRACKS=${#CHAINS[@]}
declare -A NPOS=()

t=0
for chain in "${CHAINS[@]}"; do
	t=$((t + 1))
	IFS=, read -r -a items <<< "$chain"
	[ ${#items[@]} -gt 0 ] || die "--chain $t is empty"
	p=0
	for item in "${items[@]}"; do
		p=$((p + 1))
		id=$t.$p
		path=${item%%#*}
		sel=
		[ "$path" != "$item" ] && sel=${item#*#}
		[ -n "$path" ] || die "--chain $t: empty plug-in path"
		[ -e "$path" ] || die "--chain $t: no such file: $path"
		path=${path%/}
		real=$(readlink -f "$path")
		case $path in
			*.vst3) [ -d "$real" ] || die "$path: a Linux VST3 must be a bundle folder (Name.vst3/Contents/x86_64-linux/Name.so)"
			        case $real in *.vst3) ;; *) die "$path: points to $real, whose name does not end in .vst3" ;; esac
			        type=VST3 ;;
			*.so)   [ -f "$real" ] || die "$path: not a file"
			        type=LXVST ;;
			*)      die "$path: not a .vst3 bundle or a VST2 .so" ;;
		esac
		IDS+=("$id")
		LABEL[$id]=${path##*/}
		[ -n "$sel" ] && LABEL[$id]="${path##*/}#$sel"
		PTYPE[$id]=$type
		SEL[$id]=$sel
		SRC[$id]=$real
		if [ -z "${SLOT_OF[$real]:-}" ]; then
			SLOTS+=("$real")
			SLOT_OF[$real]=${#SLOTS[@]}
			# name of the link Ardour will see: a bundle keeps its own name (the
			# binary inside is named after it), a VST2 keeps the name it was given
			if [ "$type" = VST3 ]; then LNAME[$real]=${real##*/}; else LNAME[$real]=${path##*/}; fi
		fi
	done
	NPOS[$t]=$p
done

# ---------------------------------------------------------------- private environment
WORK=$(mktemp -d "${TMPDIR:-/tmp}/ardour-host-check.XXXXXX") || die "mktemp failed"
CHILD=
# shellcheck disable=SC2317  # called from the EXIT trap
cleanup () {
	[ -n "$CHILD" ] && kill -TERM "$CHILD" 2>/dev/null
	if [ "$KEEP" = 1 ]; then
		echo "kept: $WORK"
	else
		rm -rf "$WORK"
	fi
}
trap cleanup EXIT
trap 'echo "$PROG: interrupted" >&2; exit 125' INT TERM

[ -n "$LOG" ] || LOG=$WORK.log
: > "$LOG" 2>/dev/null || die "cannot write the log file $LOG"
LOG=$(readlink -f "$LOG")

export HOME=$WORK/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share XDG_STATE_HOME=$HOME/.local/state
unset DISPLAY WAYLAND_DISPLAY VST3_PATH LXVST_PATH LXVST_PLUGINS VST_PATH VST_PLUGINS
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$WORK/plugins/vst3" "$WORK/plugins/lxvst"

log () { printf '%s\n' "$*" >> "$LOG"; }
say () { printf '%s\n' "$*"; printf '%s\n' "$*" >> "$LOG"; }

ARDOUR_VERSION=$("$ARDOUR_LUA" --version 2>/dev/null </dev/null | head -1)
say "$PROG: ${ARDOUR_VERSION:-$ARDOUR_LUA}, headless (Dummy backend), $RATE Hz, $BUFFER samples"
say "log: $LOG"
log "command: $0 $*"
log "work dir: $WORK"

t=0
for chain in "${CHAINS[@]}"; do
	t=$((t + 1))
	line="track $t: notes $NOTES ($PATTERN, $BPM BPM, ${RUN_SECONDS} s)"
	for ((p = 1; p <= NPOS[$t]; p++)); do line="$line -> ${LABEL[$t.$p]}"; done
	say "$line"
done

# Each plug-in file gets its own folder with a symlink to it, so Ardour sees
# exactly these plug-ins and nothing else that happens to lie next to them.
for real in "${SLOTS[@]}"; do
	n=${SLOT_OF[$real]}
	case ${LNAME[$real]} in
		*.vst3) dir=$WORK/plugins/vst3/$n ;;
		*)      dir=$WORK/plugins/lxvst/$n ;;
	esac
	mkdir -p "$dir"
	ln -s "$real" "$dir/${LNAME[$real]}"
	LINK[$real]=$dir/${LNAME[$real]}
done

# ---------------------------------------------------------------- scan with Ardour's own scanners
newest=$(date +%s)
for real in "${SLOTS[@]}"; do
	link=${LINK[$real]}
	case $link in
		*.vst3) scanner=ardour-vst3-scanner ;;
		*)      scanner=ardour-vst-scanner ;;
	esac
	log ""
	log "=== $scanner $real"
	out=$(cd "$WORK" && LD_LIBRARY_PATH=$ARDOUR_LIBDIR${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
		timeout -k 5 60 "$ARDOUR_LIBDIR/$scanner" -f -v "$link" </dev/null 2>&1)
	rc=$?
	log "$out"
	log "=== exit $rc"
	# the scanners exit 0 even when they cannot load a file: success is a written cache file
	cache=$(printf '%s\n' "$out" | sed -n 's/^\[Info\]: Saved VST[23] plugin cache to //p' | tail -1)
	if [ $rc -eq 0 ] && [ -n "$cache" ] && [ -f "$cache" ]; then
		SCAN_RC[$real]=0
	else
		SCAN_RC[$real]=1
		msg=$(printf '%s\n' "$out" | grep -E '^\[(ERROR|WARNING)\]' | sed "s|$WORK/plugins/[a-z0-9]*/[0-9]*/||g" | tail -3 | tr '\n' ' ')
		case $rc in
			0)       msg="no cache entry written. $msg" ;;
			124|137) msg="scanner timed out after 60 s. $msg" ;;
			*)       if [ $rc -gt 128 ]; then msg="scanner crashed (signal $((rc - 128))). $msg"; else msg="exit $rc. $msg"; fi ;;
		esac
		SCAN_MSG[$real]="Ardour's $scanner could not index it: ${msg% }"
	fi
	m=$(find -L "$real" -type f -printf '%T@\n' 2>/dev/null | sort -n | tail -1)
	m=${m%.*}
	[ -n "$m" ] && [ "$m" -gt "$newest" ] && newest=$m
done
# Ardour trusts a cache entry only if it is strictly newer than the plug-in
# binary; a plug-in built in the same second as the scan would be ignored.
if [ -d "$XDG_CACHE_HOME/ardour7/vst" ]; then
	find "$XDG_CACHE_HOME/ardour7/vst" -type f -exec touch -d "@$((newest + 2))" {} +
fi

# ---------------------------------------------------------------- session script input
CHAINFILE=$WORK/chains.tsv
: > "$CHAINFILE"
for id in "${IDS[@]}"; do
	real=${SRC[$id]}
	link=${LINK[$real]}
	# a plug-in the scanner rejected keeps its place in the chain but cannot be found
	[ "${SCAN_RC[$real]}" = 0 ] || link=/nonexistent/not-scanned
	printf '%s\t%s\t%s\t%s\t%s\t%s\n' "${id%%.*}" "${id#*.}" "${PTYPE[$id]}" "$link" "${SEL[$id]}" "${LABEL[$id]}" >> "$CHAINFILE"
done
log ""
log "=== chains.tsv"
log "$(cat "$CHAINFILE")"

sed -e "s/@NOTES@/$NOTES_LUA/" -e "s/@VELOCITY@/$VELOCITY/" -e "s/@CHANNEL@/$((CHANNEL - 1))/" \
    -e "s/@BPM@/$BPM/" -e "s/@PATTERN@/$PATTERN/" \
    "$HERE/dsp/host_check_notegen.lua" > "$XDG_CONFIG_HOME/ardour7/scripts/host_check_notegen.lua"
cp "$HERE/dsp/host_check_probe.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"

# ---------------------------------------------------------------- run the session
RESULTS=$WORK/results.tsv
: > "$RESULTS"
log ""
log "=== $ARDOUR_LUA $HERE/ardour-host-check.lua"
HOST_LOG_START=$(( $(wc -l < "$LOG") + 1 ))
start=$(date +%s)
(
	cd "$WORK" || exit 125
	export AHC_WORK=$WORK AHC_CHAINFILE=$CHAINFILE AHC_RESULTS=$RESULTS AHC_RATE=$RATE AHC_BUFFER=$BUFFER \
		AHC_SECONDS=$RUN_SECONDS AHC_BPM=$BPM AHC_SEED=$SEED AHC_TOLERANCE=$TOLERANCE \
		AHC_THRESHOLD=$THRESHOLD AHC_EXPECT_AUDIO=$EXPECT_AUDIO AHC_STATE=$STATE AHC_MIDI_BYPASS=$MIDI_BYPASS \
		AHC_STRICT_STATE=$STRICT_STATE
	exec timeout -k 10 "$TIMEOUT" stdbuf -oL -eL "$ARDOUR_LUA" "$HERE/ardour-host-check.lua" </dev/null >> "$LOG" 2>&1
) &
CHILD=$!
wait "$CHILD" 2>/dev/null
HOST_RC=$?
CHILD=
log "=== exit $HOST_RC after $(( $(date +%s) - start )) s"
HOST_TAIL=$(tail -n +"$HOST_LOG_START" "$LOG" | grep -v 'call-slot\|call slot' | tail -15)

# ---------------------------------------------------------------- report
declare -A R_STATUS=() R_DETAIL=()
host_short=
INFOS=()
DONE_SEEN=0
while IFS=$'\t' read -r kind id status detail; do
	case $kind in
		done) DONE_SEEN=1 ;;
		info) INFOS+=("$id	$detail") ;;
		load|audio|state) R_STATUS[$kind $id]=$status; R_DETAIL[$kind $id]=$detail ;;
	esac
done < "$RESULTS"

case $HOST_RC in
	0)   host_why= ;;
	124) host_why="timed out after $TIMEOUT s" ;;
	137) host_why="killed after timing out ($TIMEOUT s)" ;;
	*)   if [ "$HOST_RC" -gt 128 ]; then
	         sig=$((HOST_RC - 128))
	         host_why="crashed with signal $sig ($(kill -l "$sig" 2>/dev/null || echo '?'))"
	     else
	         host_why="exit code $HOST_RC"
	     fi ;;
esac
[ $DONE_SEEN = 1 ] || host_why="${host_why:+$host_why, }session script did not reach its end"
if [ -n "$host_why" ]; then
	host_short=$host_why
	err=$(tail -n +"$HOST_LOG_START" "$LOG" | grep -E '^\[(ERROR|FATAL)\]|^Error: |\.lua:[0-9]+: |^Engine halted' | tail -3 | tr '\n' ' ')
	[ -n "$err" ] && host_why="$host_why; last error: ${err% }"
fi

say ""
for line in "${INFOS[@]}"; do
	iid=${line%%	*}
	detail=${line#*	}
	case $iid in
		[0-9]*.[0-9]*) say "  $iid ${LABEL[$iid]:-}: $detail" ;;
		[0-9]*)        say "  track $iid: $detail" ;;
		*)             say "  $iid: $detail" ;;
	esac
done
say ""

FAILS=0 PASSES=0 SKIPS=0
emit () { # status name detail
	local status=$1 name=$2 detail=$3
	case $status in
		PASS) PASSES=$((PASSES + 1)); say "PASS $name${detail:+ ($detail)}" ;;
		SKIP) SKIPS=$((SKIPS + 1));   say "SKIP $name${detail:+: $detail}" ;;
		*)    FAILS=$((FAILS + 1));   say "FAIL $name: ${detail:-no reason given}" ;;
	esac
}
not_reached="not reached: Ardour stopped before this check (${host_short:-see log})"

for id in "${IDS[@]}"; do
	real=${SRC[$id]}
	if [ "${SCAN_RC[$real]}" != 0 ]; then
		emit FAIL "load $id ${LABEL[$id]}" "${SCAN_MSG[$real]}"
	elif [ -n "${R_STATUS[load $id]:-}" ]; then
		emit "${R_STATUS[load $id]}" "load $id ${LABEL[$id]}" "${R_DETAIL[load $id]}"
	else
		emit FAIL "load $id ${LABEL[$id]}" "$not_reached"
	fi
done
if [ $EXPECT_AUDIO = 1 ]; then
	for ((t = 1; t <= NTRACKS; t++)); do
		if [ -n "${R_STATUS[audio $t]:-}" ]; then
			emit "${R_STATUS[audio $t]}" "audio $t" "${R_DETAIL[audio $t]}"
		else
			emit FAIL "audio $t" "$not_reached"
		fi
	done
fi
if [ $STATE = 1 ]; then
	for id in "${IDS[@]}"; do
		if [ -n "${R_STATUS[state $id]:-}" ]; then
			emit "${R_STATUS[state $id]}" "state $id ${LABEL[$id]}" "${R_DETAIL[state $id]}"
		elif [ "${SCAN_RC[${SRC[$id]}]}" != 0 ] || [ "${R_STATUS[load $id]:-}" = FAIL ]; then
			emit SKIP "state $id ${LABEL[$id]}" "plug-in did not load"
		else
			emit FAIL "state $id ${LABEL[$id]}" "$not_reached"
		fi
	done
fi
if [ -z "$host_why" ]; then
	emit PASS host "$ARDOUR_LUA exit 0, DONE reached"
else
	emit FAIL host "$ARDOUR_LUA $host_why"
	say "--- last lines of the log:"
	printf '%s\n' "$HOST_TAIL" | sed 's/^/    /'
fi

nerr=$(grep -c '^\[ERROR\]' "$LOG")
say ""
say "$((PASSES + FAILS + SKIPS)) checks: $PASSES passed, $FAILS failed, $SKIPS skipped ($(( $(date +%s) - start )) s in Ardour, $nerr [ERROR] lines in the log)"
say "log: $LOG"
[ $FAILS -gt 124 ] && FAILS=124
exit $FAILS

# SPDX-License-Identifier: MIT
# The helpers of a stage that is still a shell program of its own (stage
# 11; the others are functions of tests/driver/, whose checks.py these
# mirror), sourced at its head: the lines of a check, the runs under a time
# limit and a plain environment, the verdicts of other tools, the faulty
# fixtures.  Such a stage is tests/stages/NN-NAME, run by the driver as
# "NN-NAME COUNTS": it prints its checks, one "PASS  NAME" or "FAIL  NAME:
# why" line each, and ends with finish, which writes "PASSED FAILED" to
# COUNTS.  A stage that stops before that is a failure of its own to the
# driver.
#
# Shared with the stage, and only these: what tests/Makefile passes
# (tests/driver/checks.py names them) and, from here, log (T/logs, where each
# check's output is kept; a stage may read another's logs there), tmp (the
# stage's own scratch directory, removed when it ends), LIMIT, IDLE,
# limited (a command under those limits).
set -u
# Character classes and ranges mean what they say in ASCII, in any locale.
LC_ALL=C
export LC_ALL
counts=$1
passed=0
failed=0
log=$T/logs
mkdir -p "$log"
tmp=$(mktemp -d 2>/dev/null) || {
	echo "run-checks: cannot make a temporary directory in ${TMPDIR:-/tmp}: set TMPDIR to a writable directory" >&2
	exit 1
}
# A copy of a read-only tree is read-only too: make it removable first.  An
# interrupted stage removes it too, once what runs beside it (its beside
# list of process ids) is stopped and the command it waits for has ended.
# A second signal, such as the SIGTERM that follows a SIGINT, must not cut
# the removal short: the signals are ignored from there on.
beside=
trap 'trap "" HUP INT TERM; kill $beside 2>/dev/null; wait; chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The limits are counted in work, so that a busy machine slows the checks
# down but cannot fail them: each process of a run may use LIMIT seconds
# of processor time, and a run whose processes all use none for IDLE
# seconds waits for what will not come; either fails the run.  LIMITED
# (tests/limited) keeps them, and stops every process of a run when the
# stage is stopped.
LIMIT=300
IDLE=300
limited() { # SECONDS COMMAND...
	limited_cpu=$1
	shift
	"$LIMITED" --cpu "$limited_cpu" --idle "$IDLE" "$@"
}
finish() { # the stage's counts, for the driver
	echo "$passed $failed" >"$counts"
	exit 0
}

say() { # pass|fail NAME [WHY]
	if [ "$1" = pass ]; then
		passed=$((passed + 1))
		echo "PASS  $2"
	else
		failed=$((failed + 1))
		echo "FAIL  $2${3:+: $3}"
	fi
}

# What the environment may not decide: which tests run and how they
# report, how qemu runs the target, how the sanitizers report, where the
# calls are logged.  Every run starts without such settings.
plain_env() {
	# The locale may be a hostile one too.
	for v in $(env | LC_ALL=C grep -E '^(GTEST_|TESTBRIDGE_|TEST_SHARD_|QEMU_|PELK_|[A-Z]+SAN_)[A-Za-z0-9_]*=|^(TEST_TOTAL_SHARDS|TEST_PREMATURE_EXIT_FILE|XML_OUTPUT_FILE)=' |
		cut -d= -f1); do
		unset "$v"
	done
}

# checked LOG COMMAND...: a command that prints checks, given the limit; a
# run that does not exit 0 is a failing check of its own.
checked() {
	checked_log=$1
	shift
	why=$(run "$LIMIT" "$checked_log" "$@")
	[ -z "$why" ] || echo "fail run: $why" >>"$checked_log"
}

# run LIMIT OUT COMMAND...: COMMAND's output goes to OUT.  Prints nothing
# when it exits 0, else how it ended.
run() {
	run_limit=$1 run_out=$2
	shift 2
	# The subshell waits for the command itself, so that the shell's word
	# on a signal, e.g. "Segmentation fault", goes to OUT too.
	(plain_env; limited "$run_limit" "$@"; exit $?) >"$run_out" 2>&1
	rc=$?
	case $rc in
	0) ;;
	124) echo "timed out: no process did any work for $IDLE s" ;;
	137 | 152) echo "timed out: a process used $run_limit s of processor time" ;;
	125 | 126 | 127) echo "could not run (exit $rc)" ;;
	*) if [ "$rc" -gt 128 ]; then echo "killed by SIG$(kill -l "$rc")"; else echo "exit $rc"; fi ;;
	esac
}

report() { # PREFIX FILE: counts its "pass NAME" and "fail NAME: why" lines
	while read -r v what; do
		case $v in
		pass) say pass "${1:+$1: }$what" ;;
		*) say fail "${1:+$1: }${what%%:*}" "${what#*: }" ;;
		esac
	done <"$2"
	grep -qE '^(pass|fail) ' "$2" || say fail "${1:-$2}" "no result, see $2"
}

# record FILE KIND FIELD...: the FIELDs of each record of KIND in the
# prover's or describe-object's records FILE, a line each, tab-separated
# (tests/records.py, their one reader).
record() { "$SRCTOP/tests/records.py" "$@"; }

rejected() { # NAME LOG CHECK...: each CHECK has a "fail" line in LOG
	name=$1 out=$2
	shift 2
	for check in "$@"; do
		if grep -q "^fail $check:" "$out"; then
			say pass "faulty $name: rejected by $check"
		else
			say fail "faulty $name: not rejected by $check" "see $out"
		fi
	done
}

# What each faulty build must be rejected by (tests/driver/fixtures.py says how).
fixtures() { "$SRCTOP/tests/driver/fixtures.py" "$FIXTURE_DIR" "$@"; }
# is NAME STAGE: NAME has a line for STAGE.
is() { case " $(fixtures names "$2" | tr '\n' ' ') " in *" $1 "*) return 0 ;; esac; return 1; }
faulty() { echo "$T/faulty/$1/lib/libpelk/strnlen.o"; }

# replay PROGRAM OFFSET MAXLEN HEX: what the replay PROGRAM says, its exit
# status.
replay() {
	replay_program=$1
	shift
	(plain_env; limited "$LIMIT" "$QEMU" "$replay_program" "$@") 2>&1
}

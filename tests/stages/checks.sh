# SPDX-License-Identifier: MIT
# What the stages of tests/run-checks share, sourced by each at its head:
# the lines of a check, the runs under a time limit and a plain
# environment, GoogleTest suites and the verdicts of other tools, the
# faulty fixtures.  A stage is tests/stages/NN-NAME, run as "NN-NAME
# COUNTS": it prints its checks, one "PASS  NAME" or "FAIL  NAME: why" line
# each, and ends with finish, which writes "PASSED FAILED" to COUNTS.  A
# stage that stops before that is a failure of its own to the driver.
#
# Shared with every stage, and only these: what tests/Makefile passes
# (tests/run-checks names them) and, from here, log (T/logs, where each
# check's output is kept; a stage may read another's logs there), tmp (the
# stage's own scratch directory, removed when it ends), LIMIT, HANG_LIMIT,
# IDLE, limited (a command under those limits) and ONE (qemu's flag for one
# instruction per translation block).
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
# seconds waits for what will not come; either fails the run.  A routine
# that is known to hang is given HANG_LIMIT.  LIMITED (tests/limited)
# keeps them, and stops every process of a run when the stage is stopped.
LIMIT=300
HANG_LIMIT=5
IDLE=300
limited() { # SECONDS COMMAND...
	limited_cpu=$1
	shift
	"$LIMITED" --cpu "$limited_cpu" --idle "$IDLE" "$@"
}
# One instruction per translation block: newer qemu calls it -one-insn-per-tb.
ONE=-singlestep
"$QEMU" -h | grep -q -- -one-insn-per-tb && ONE=-one-insn-per-tb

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

# suite LIMIT OUT COMMAND...: runs a GoogleTest program and writes its
# checks to OUT.checks: one for the run, which fails when it does not exit
# 0 whatever its lines say; one that every test the program lists, before
# the routine is ever called, has a verdict; one for each test.  The
# program's main (tests/gtest_lines.cpp) writes those verdicts to
# OUT.lines, "end" last: without it the run stopped short, and fails.  It
# lists its tests, to OUT.listing, the same way.
suite() {
	suite_limit=$1 suite_out=$2
	shift 2
	rm -f "$suite_out.lines" "$suite_out.listing"
	run "$suite_limit" "$suite_out.list" "$@" --gtest_list_tests --lines="$suite_out.listing" >/dev/null
	if [ "$(tail -n 1 "$suite_out.listing" 2>/dev/null)" = end ]; then
		sed -n 's/^listed //p' "$suite_out.listing" | sort >"$suite_out.listed"
	else
		: >"$suite_out.listed"
	fi
	why=$(run "$suite_limit" "$suite_out" "$@" --lines="$suite_out.lines")
	{
		if [ -n "$why" ]; then echo "fail run: $why, see $suite_out"; else echo "pass run"; fi
		if [ "$(tail -n 1 "$suite_out.lines" 2>/dev/null)" = end ]; then
			grep -E '^(pass|fail) ' "$suite_out.lines" >"$suite_out.verdicts"
			missing=$(sed 's/^[a-z]* //; s/: .*//' "$suite_out.verdicts" | sort |
				comm -23 "$suite_out.listed" - | wc -l)
			if [ ! -s "$suite_out.listed" ]; then
				echo "fail listed: the program lists no tests, see $suite_out.list"
			elif [ "$missing" -ne 0 ]; then
				echo "fail listed: $missing of the tests it lists are not in its report"
			else
				echo "pass listed"
			fi
			cat "$suite_out.verdicts"
		else
			echo "fail report: the program stopped before its last verdict, see $suite_out"
		fi
	} >"$suite_out.checks"
}

# tally NAME OUT: counts the checks of a suite, printing only its failures,
# then one line of totals, with the cases its generated tests ran, when any.
tally() {
	while read -r v what; do
		if [ "$v" = pass ]; then passed=$((passed + 1)); else say fail "$1: ${what%%: *}" "${what#*: }"; fi
	done <"$2.checks"
	tally_cases=$(sed -n 's/^cases \([0-9]*\)$/\1/p' "$2.lines" 2>/dev/null |
		awk '{ n += $1 } END { if (n) print "; the generated tests ran " n " cases" }')
	echo "      $1: $(grep -c '^pass' "$2.checks") of $(wc -l <"$2.checks") checks passed (the run, its list, each test)$tally_cases"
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

# What each faulty build must be rejected by (tests/fixtures says how).
fixtures() { "$SRCTOP/tests/fixtures" "$FIXTURE_DIR" "$@"; }
# is NAME STAGE: NAME has a line for STAGE.
is() { case " $(fixtures names "$2" | tr '\n' ' ') " in *" $1 "*) return 0 ;; esac; return 1; }
faulty() { echo "$T/faulty/$1/lib/libpelk/strnlen.o"; }

# trace OUT PROGRAM: the Traced tests of PROGRAM under qemu's execution and
# CPU log, filtered to the routine; load-trace then checks every load of
# every call, into OUT.loads.
trace() {
	rm -f "$tmp/calls" "$tmp/trace"
	range=$(limited "$LIMIT" "$T/load-trace" range "$2")
	suite "$LIMIT" "$1" env PELK_CALL_LOG="$tmp/calls" \
		"$QEMU" $ONE -d exec,cpu,nochain -dfilter "$range" -D "$tmp/trace" "$2" \
		--gtest_filter='Traced.*'
	why=$(run "$LIMIT" "$1.loads" "$T/load-trace" check "$2" "$tmp/calls" "$tmp/trace")
	# It exits 1 when a check fails, and has said so.
	[ -z "$why" ] || [ "$why" = "exit 1" ] || echo "fail load-trace: $why" >>"$1.loads"
	rm -f "$tmp/trace"
}

# archive ARCHIVE DIR [BUILD-DIR...]: the archive holds exactly MEMBERS, and
# each member, taken out into DIR, meets the object's contract.
archive() {
	a=$1 dir=$2
	shift 2
	have=$("${CROSS_COMPILE}ar" t "$a" | tr '\n' ' ')
	if [ "${have% }" = "$MEMBERS" ]; then echo "pass archive-members"; else
		echo "fail archive-members: holds ${have% }, not $MEMBERS"; fi
	for path in $("$SRCTOP/tests/archive-members" "$a" "$dir"); do
		m=${path##*/} i=${path%/*}
		i=${i##*/}
		limited "$LIMIT" "$SRCTOP/tests/check-object" "$path" "$@" >"$dir/$i.checks" 2>&1 ||
			echo "fail check-object: member $i, $m: exit $?"
		sed "s|^fail \([^:]*\): |fail \1: member $i, $m: |" "$dir/$i.checks"
	done
}

# replay PROGRAM OFFSET MAXLEN HEX: what the replay PROGRAM says, its exit
# status.
replay() {
	replay_program=$1
	shift
	(plain_env; limited "$LIMIT" "$QEMU" "$replay_program" "$@") 2>&1
}

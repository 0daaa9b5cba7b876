/* SPDX-License-Identifier: MIT */
// semantics-runner: runs single PowerPC instructions on the target, from a
// state the caller gives, and prints the state they leave.  The prover's
// model of each instruction is compared with these lines bit for bit.
//
// Input, one instruction a line, every field but FORM 8 hex digits:
//
//   FORM INSN PC R0 .. R31 CR XER CTR LR
//
// FORM is a word the caller names the line by, echoed as it is; INSN the
// instruction word; PC must be 20008000.  Output, one line for each:
//
//   FORM INSN PC <R0 .. R31 CR XER CTR LR before> <the same after> NIA STORED
//
// tools/ppc/regs.h reads and writes both (RunnerLine).  STORED is what the
// instruction left in the store windows: "-", or for each window with a
// changed byte, ADDR=BYTES from its first changed byte to its last.
//
// NIA is one of:
//   - 8 hex digits: the instruction ran once and the CPU went there.  A
//     branch inside the code window lands on a trap; a branch outside it
//     faults fetching there, and that address is reported all the same:
//     the instruction itself completed.
//   - fault-SIGNAME (fault-SIGSEGV, fault-SIGILL, fault-SIGTRAP, ...): the
//     instruction faulted at PC; the after-state is the state at the fault.
//     fault-SIGALRM means it did not come back within a second.
//   - skip-WHY: the runner did not run it, since one step of it cannot be
//     seen or it would harm the runner; the after-state repeats the before:
//       skip-self    a branch whose target is PC itself, taken or not (it
//                    would run again before any trap could see one step);
//       skip-sc      a system call;
//       skip-vsx     primary opcode 60: some of its words stop qemu-ppc 7.2
//                    itself ("Unknown exception 0x5e"), killing the run;
//       skip-target  a branch into the runner's own code.
//
// The CPU is qemu-ppc's default, a 750 (mfpvr gives 00080301): XER has no
// OV32 or CA32 (mtxer ffffffff reads back fff3ffff); its other bits are
// kept.  QEMU_CPU in the environment would measure another CPU; the
// comparison runs the forms that the default lacks (isel) under
// `qemu-ppc -cpu e500mc`, the runner the same program there.  The
// floating-point registers are not part of the state: an instruction sees
// the runner's, and they are put back after it.
//
// Memory: [20000000, 20010000) holds `tw 31,0,0` in every word but the one
// at PC, and is read-only while an instruction runs; [30000000, 30010000),
// [00001000, 00008000) and [ffff8000, fffff000) read as
// byte[a] = ((a - 30000000) * 131 + 17) & ff, read-only; the
// signal stack is [2ff00000, 2ff10000), and 64 KiB below it are mapped too:
// when the instruction leaves r1 inside that stack, the kernel takes it for
// the stack in use and pushes the frame below r1.  The store windows,
// [31000000, 31001000), [00007000, 00008000) and [ffffe000, fffff000), are
// writable and hold byte[a] = ((a - 31000000) * 29 + 101) & ff before each
// instruction: the runner compares them with that after it, and puts them
// back.  Other addresses are unmapped or
// the runner's own, so the model should assume nothing there: a load from
// the runner's memory reads whatever this build keeps there, and a store to
// it goes unseen and may upset the runner.  A store to any other window
// faults.  Malformed input stops the run with exit 2 and a message naming
// the line.
//
// How one instruction runs, exactly from the given state: the runner traps;
// the handler swaps the given state into the interrupted context, NIP = PC,
// and returns, so sigreturn loads every register.  The CPU runs the
// instruction and traps (or faults) again; the handler takes the state from
// that context and puts back the runner's own, saved at the first trap, so
// the runner resumes past its trap as if nothing had happened.  The handler
// is entered with the instruction's r2 and r13, so a stub first restores
// the runner's, before any compiled code could use them.

#include <asm/ptrace.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <sys/ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "regs.h"
#include "windows.h"

namespace {

constexpr uint32_t kCodeSize = CODE_WINDOW_END - CODE_WINDOW;
constexpr uint32_t kAltStack = 0x2ff00000, kAltStackSize = 0x10000;
constexpr uint32_t kTrap = 0x7fe00008; // tw 31,0,0

using State = Regs;

// Shared with the handler, which touches nothing else.
enum Phase : int { kIdle, kLoad, kRun };
volatile int phase = kIdle;
State before;
mcontext_t resume; // the runner's context at its own trap
unsigned long after[NGREG]; // the instruction's, at its end
volatile int caught; // the signal that ended it

} // namespace

// The runner's own r2 (thread pointer) and r13 (small data), for the stub.
extern "C" uint32_t semantics_r2, semantics_r13;
uint32_t semantics_r2, semantics_r13;

extern "C" void semantics_entry(int, siginfo_t *, void *);

extern "C" void semantics_handler(int sig, siginfo_t *, void *ctx)
{
	mcontext_t *mc = static_cast<ucontext_t *>(ctx)->uc_mcontext.uc_regs;
	unsigned long *g = mc->gregs;
	switch (phase) {
	case kLoad:
		if (sig != SIGTRAP)
			break;
		resume = *mc;
		for (int i = 0; i < 32; i++)
			g[PT_R0 + i] = before.r(i);
		g[PT_CCR] = before.cr();
		g[PT_XER] = before[XER];
		g[PT_CTR] = before[CTR];
		g[PT_LNK] = before[LR];
		g[PT_NIP] = SAMPLE_PC;
		phase = kRun;
		return;
	case kRun:
		for (int i = 0; i < NGREG; i++)
			after[i] = g[i];
		*mc = resume; // floating point too, which the instruction may have changed
		g[PT_NIP] += 4; // past the runner's trap
		caught = sig;
		phase = kIdle;
		return;
	}
	if (sig == SIGALRM)
		return; // a late watchdog, after the instruction came back
	signal(sig, SIG_DFL); // the runner's own fault: let it kill the run
}

// The stub the kernel enters: the runner's r2 and r13 back, then the
// handler, with the link register the kernel set for the return.
asm(R"(
	.text
	.globl semantics_entry
	.type semantics_entry, @function
semantics_entry:
	lis 11, semantics_r2@ha
	lwz 2, semantics_r2@l(11)
	lis 11, semantics_r13@ha
	lwz 13, semantics_r13@l(11)
	b semantics_handler
	.size semantics_entry, . - semantics_entry
)");

namespace {

[[noreturn]] void die(const char *what)
{
	std::fprintf(stderr, "semantics-runner: %s: %s\n", what, std::strerror(errno));
	std::exit(2);
}

[[noreturn]] void bad_input(unsigned long line, const std::string &why)
{
	std::fprintf(stderr, "semantics-runner: line %lu: %s\n", line, why.c_str());
	std::exit(2);
}

// The windows as they were, to compare with at library speed: most
// instructions store nothing.
std::vector<unsigned char> pristine[std::size(STORE_WINDOWS)];

void *map_at(uint32_t addr, uint32_t size)
{
	void *want = reinterpret_cast<void *>(static_cast<uintptr_t>(addr));
	void *m = mmap(
		want, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
	if (m != want)
		die("cannot map the fixed windows");
	return m;
}

// Executable mappings other than the code window: a branch there would
// run the runner's own code.
struct Range {
	uint32_t lo, hi;
};
std::vector<Range> own_code;

void find_own_code()
{
	FILE *f = std::fopen("/proc/self/maps", "r");
	if (!f)
		die("cannot read /proc/self/maps");
	unsigned long lo, hi;
	char perms[8];
	char rest[512];
	while (std::fscanf(f, "%lx-%lx %7s", &lo, &hi, perms) == 3) {
		if (perms[2] == 'x' && lo != CODE_WINDOW)
			own_code.push_back({static_cast<uint32_t>(lo), static_cast<uint32_t>(hi - 1)});
		if (!std::fgets(rest, sizeof rest, f))
			break;
	}
	std::fclose(f);
}

void setup()
{
	asm volatile("stw 2, %0\n\tstw 13, %1" : "=m"(semantics_r2), "=m"(semantics_r13));

	uint32_t *code = static_cast<uint32_t *>(map_at(CODE_WINDOW, kCodeSize));
	for (uint32_t i = 0; i < kCodeSize / 4; i++)
		code[i] = kTrap;
	if (mprotect(code, kCodeSize, PROT_READ | PROT_EXEC) != 0)
		die("mprotect");

	for (const Window &w : DATA_WINDOWS) {
		unsigned char *data = static_cast<unsigned char *>(map_at(w.start, w.end - w.start));
		for (uint32_t a = 0; a < w.end - w.start; a++)
			data[a] = sample_byte(w.start + a);
		if (mprotect(data, w.end - w.start, PROT_READ) != 0)
			die("mprotect");
	}

	for (size_t k = 0; k < std::size(STORE_WINDOWS); k++) {
		const Window &w = STORE_WINDOWS[k];
		unsigned char *data = static_cast<unsigned char *>(map_at(w.start, w.end - w.start));
		for (uint32_t a = 0; a < w.end - w.start; a++)
			data[a] = store_byte(w.start + a);
		pristine[k].assign(data, data + (w.end - w.start));
	}

	stack_t ss = {};
	ss.ss_sp = static_cast<char *>(map_at(kAltStack - kAltStackSize, 2 * kAltStackSize)) + kAltStackSize;
	ss.ss_size = kAltStackSize;
	if (sigaltstack(&ss, nullptr) != 0)
		die("sigaltstack");

	struct sigaction sa = {};
	sa.sa_sigaction = semantics_entry;
	sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
	sigfillset(&sa.sa_mask);
	for (int sig : {SIGTRAP, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGALRM})
		if (sigaction(sig, &sa, nullptr) != 0)
			die("sigaction");

	find_own_code();
}

int32_t sign_extend(uint32_t v, int bits) { return static_cast<int32_t>(v << (32 - bits)) >> (32 - bits); }

// Why an instruction must not be run, or nullptr.  Only branch targets are
// decoded: what the instruction does is the CPU's to say.
const char *refusal(uint32_t insn, const State &s)
{
	uint32_t op = insn >> 26, xo = insn >> 1 & 0x3ff;
	bool absolute = insn & 2;
	uint32_t target;
	if (op == 17)
		return "sc";
	if (op == 60)
		return "vsx";
	if (op == 18)
		target = sign_extend(insn & 0x03fffffc, 26) + (absolute ? 0 : SAMPLE_PC);
	else if (op == 16)
		target = sign_extend(insn & 0xfffc, 16) + (absolute ? 0 : SAMPLE_PC);
	else if (op == 19 && xo == 16)
		target = s[LR] & ~3u;
	else if (op == 19 && xo == 528)
		target = s[CTR] & ~3u;
	else
		return nullptr;
	if (target == SAMPLE_PC)
		return "self";
	for (const Range &r : own_code)
		if (target >= r.lo && target <= r.hi)
			return "target";
	return nullptr;
}

void put_instruction(uint32_t insn)
{
	uint32_t *code = reinterpret_cast<uint32_t *>(static_cast<uintptr_t>(CODE_WINDOW));
	uint32_t *at = reinterpret_cast<uint32_t *>(static_cast<uintptr_t>(SAMPLE_PC));
	if (mprotect(code, kCodeSize, PROT_READ | PROT_WRITE) != 0)
		die("mprotect");
	*at = insn;
	if (mprotect(code, kCodeSize, PROT_READ | PROT_EXEC) != 0)
		die("mprotect");
	// The new word must reach the instruction fetch.
	asm volatile("dcbst 0, %0\n\tsync\n\ticbi 0, %0\n\tisync" : : "r"(at) : "memory");
}

void watchdog(long seconds)
{
	itimerval t = {};
	t.it_value.tv_sec = seconds;
	if (setitimer(ITIMER_REAL, &t, nullptr) != 0)
		die("setitimer");
}

// Runs the instruction now at PC from `before`; the after-state and NIA.
std::string run(State &out)
{
	watchdog(1);
	phase = kLoad;
	asm volatile("tw 31, 0, 0" : : : "memory");
	watchdog(0);
	if (phase != kIdle) {
		std::fprintf(stderr, "semantics-runner: the first trap did not reach the handler\n");
		std::exit(2);
	}
	for (int i = 0; i < 32; i++)
		out.r(i) = static_cast<uint32_t>(after[PT_R0 + i]);
	out.set_cr(static_cast<uint32_t>(after[PT_CCR]));
	out[XER] = static_cast<uint32_t>(after[PT_XER]);
	out[CTR] = static_cast<uint32_t>(after[PT_CTR]);
	out[LR] = static_cast<uint32_t>(after[PT_LNK]);
	uint32_t nip = after[PT_NIP];
	// Came back on a trap of the window, or faulted fetching elsewhere:
	// either way the instruction ran once and went to NIP.  Nothing else
	// runs, so a fault away from PC is a fetch; qemu gives its si_addr as
	// 0, not NIP, so NIP alone tells.
	bool landed = caught == SIGTRAP && nip != SAMPLE_PC && nip - CODE_WINDOW < kCodeSize;
	bool fetch = caught == SIGSEGV && nip != SAMPLE_PC;
	if (landed || fetch)
		return hex8(nip);
	const char *name = sigabbrev_np(caught);
	return std::string("fault-SIG") + (name ? name : std::to_string(caught).c_str());
}

// What the instruction stored, as RunnerLine has it, and the store windows
// back as they were.
std::string stored()
{
	std::string out;
	for (size_t k = 0; k < std::size(STORE_WINDOWS); k++) {
		const Window &w = STORE_WINDOWS[k];
		unsigned char *m = reinterpret_cast<unsigned char *>(static_cast<uintptr_t>(w.start));
		uint32_t n = w.end - w.start, lo = n, hi = 0;
		if (std::memcmp(m, pristine[k].data(), n) == 0)
			continue;
		for (uint32_t i = 0; i < n; i++)
			if (m[i] != store_byte(w.start + i)) {
				lo = lo == n ? i : lo;
				hi = i;
			}
		if (lo == n)
			continue;
		out += (out.empty() ? "" : ",") + hex8(w.start + lo) + "=";
		for (uint32_t i = lo; i <= hi; i++) {
			append_hex(out, m[i], 2);
			m[i] = store_byte(w.start + i);
		}
	}
	return out.empty() ? "-" : out;
}

} // namespace

int main(int argc, char **)
{
	if (argc != 1) {
		std::fprintf(stderr, "usage: semantics-runner <lines\n");
		return 2;
	}
	setup();
	char buf[1024];
	unsigned long lineno = 0;
	while (std::fgets(buf, sizeof buf, stdin)) {
		lineno++;
		if (!std::strchr(buf, '\n') && !std::feof(stdin))
			bad_input(lineno, "line too long");
		RunnerLine l;
		std::vector<std::string> f = RunnerLine::words(buf);
		if (f.empty())
			continue;
		std::string why = l.parse(f, false);
		if (!why.empty())
			bad_input(lineno, why);
		if (l.pc != SAMPLE_PC)
			bad_input(lineno, "PC must be 20008000");
		l.after = l.before;
		if (const char *why = refusal(l.insn, l.before)) {
			l.nia = std::string("skip-") + why;
		} else {
			put_instruction(l.insn);
			before = l.before;
			l.nia = run(l.after);
		}
		l.stored = stored();
		std::string line = l.output() + "\n";
		std::fputs(line.c_str(), stdout);
	}
	if (std::ferror(stdin) || std::fflush(stdout) != 0)
		die("i/o");
	return 0;
}

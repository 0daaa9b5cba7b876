// SPDX-License-Identifier: MIT
// limited [--cpu S] [--idle S] [--grace S] COMMAND [ARG...]: runs COMMAND,
// and every process it starts, within limits counted in work, so that a
// busy machine slows a run down but never fails it:
//
//   --cpu S   each process may use S seconds of processor time (SIGXCPU,
//             then SIGKILL 5 s of processor time later);
//   --idle S  the run is stopped, exit 124, when none of its processes has
//             used any processor time for S seconds: it waits for something
//             that will not come.
//
// A process of the run may put itself in a process group or a session of
// its own: it is still one of ours, found by its parent (orphans are
// handed to us, as to a subreaper), so that SIGINT, SIGTERM or SIGHUP given
// to us reaches every one of them, SIGTERM and then SIGKILL follow for those
// still there (the latter --grace S seconds later, 5 by default: a limited
// run inside another is given less time than the outer one, so that what
// runs between them, such as a shell that removes its scratch files, may end
// on its own), and whatever COMMAND leaves running when it ends is
// killed.  Exits with COMMAND's status, 128+N when a signal N ended it or
// us, 125 when it could not be started, 126 or 127 when it could not be
// run.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

long grace = 5;

struct Process {
	pid_t pid;
	bool zombie;
	unsigned long long ticks; // its own processor time and its reaped children's
};

// Every process below ours, read from /proc.
std::vector<Process> descendants()
{
	std::map<pid_t, std::vector<Process>> by_parent;
	if (DIR *d = opendir("/proc")) {
		while (dirent *e = readdir(d)) {
			char *end;
			long pid = std::strtol(e->d_name, &end, 10);
			if (*end || pid <= 0)
				continue;
			std::ifstream f(std::string("/proc/") + e->d_name + "/stat");
			std::string line;
			if (!std::getline(f, line))
				continue; // it ended as we looked
			// The name in parentheses may hold anything: the fields follow the last ')'.
			auto close = line.rfind(')');
			if (close == std::string::npos)
				continue;
			std::istringstream rest(line.substr(close + 1));
			std::vector<std::string> field;
			for (std::string w; rest >> w;)
				field.push_back(w);
			if (field.size() < 15)
				continue;
			unsigned long long ticks = 0;
			for (int i = 11; i <= 14; ++i) // utime stime cutime cstime
				ticks += std::stoull(field[i]);
			by_parent[std::stol(field[1])].push_back({pid_t(pid), field[0] == "Z", ticks});
		}
		closedir(d);
	}
	std::vector<Process> found;
	std::vector<pid_t> todo{getpid()};
	while (!todo.empty()) {
		pid_t p = todo.back();
		todo.pop_back();
		for (const Process &c : by_parent[p]) {
			found.push_back(c);
			todo.push_back(c.pid);
		}
	}
	return found;
}

unsigned long long work_done()
{
	unsigned long long ticks = 0;
	for (const Process &p : descendants())
		ticks += p.ticks;
	rusage own;
	getrusage(RUSAGE_CHILDREN, &own);
	long hz = sysconf(_SC_CLK_TCK);
	auto to_ticks = [hz](const timeval &t) {
		return (unsigned long long)t.tv_sec * hz + (unsigned long long)t.tv_usec * hz / 1000000;
	};
	return ticks + to_ticks(own.ru_utime) + to_ticks(own.ru_stime);
}

pid_t command;
int command_status = -1;

// Reaps every child that has ended: COMMAND, and the orphans handed to us.
void reap()
{
	int status;
	for (pid_t p; (p = waitpid(-1, &status, WNOHANG)) > 0;)
		if (p == command)
			command_status = status;
}

double now()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec + t.tv_nsec / 1e9;
}

bool signal_all(int sig)
{ // true when a process of ours was still running
	bool any = false;
	for (const Process &p : descendants())
		if (!p.zombie) {
			kill(p.pid, sig);
			any = true;
		}
	return any;
}

// Gives every process of ours SIG; SIGTERM to those still there a second
// later (a shell starts its background commands with SIGINT ignored), and
// SIGKILL grace seconds later.
void stop_all(int sig)
{
	double start = now();
	bool any = signal_all(sig), termed = sig == SIGTERM || sig == SIGKILL;
	// With none of ours left running, none can start: the usual end of a
	// run costs one look at /proc, not two.
	if (!any) {
		reap();
		return;
	}
	while (any && now() < start + grace) {
		usleep(20000);
		reap();
		if (!termed && now() >= start + 1) {
			signal_all(SIGTERM);
			termed = true;
		}
		any = false;
		for (const Process &p : descendants())
			any = any || !p.zombie;
	}
	while (signal_all(SIGKILL)) {
		usleep(20000);
		reap();
	}
	reap();
}

int exit_status(int status) { return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status); }

long seconds(const char *option, const char *value)
{
	char *end;
	long s = std::strtol(value, &end, 10);
	if (*value == '\0' || *end || s <= 0) {
		std::fprintf(
			stderr, "limited: %s takes a positive number of seconds, not '%s'\n", option, value);
		std::exit(125);
	}
	return s;
}

} // namespace

int main(int argc, char **argv)
{
	long cpu = 0, idle = 0;
	int i = 1;
	for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
		if (!std::strcmp(argv[i], "--cpu"))
			cpu = seconds(argv[i], argv[i + 1]);
		else if (!std::strcmp(argv[i], "--idle"))
			idle = seconds(argv[i], argv[i + 1]);
		else if (!std::strcmp(argv[i], "--grace"))
			grace = seconds(argv[i], argv[i + 1]);
		else
			break;
	}
	if (i >= argc || argv[i][0] == '-') {
		std::fprintf(stderr, "usage: limited [--cpu S] [--idle S] [--grace S] COMMAND [ARG...]\n");
		return 125;
	}
	if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
		std::perror("limited: cannot take the orphans of the run");
		return 125;
	}
	sigset_t watched;
	sigemptyset(&watched);
	for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP})
		sigaddset(&watched, s);
	sigset_t before;
	sigprocmask(SIG_BLOCK, &watched, &before);

	command = fork();
	if (command < 0) {
		std::perror("limited: fork");
		return 125;
	}
	if (command == 0) {
		sigprocmask(SIG_SETMASK, &before, nullptr);
		rlimit r;
		getrlimit(RLIMIT_CPU, &r);
		// A limit set further out is kept when it is the tighter one.
		if (cpu && (r.rlim_cur == RLIM_INFINITY || rlim_t(cpu) < r.rlim_cur)) {
			rlim_t hard = cpu + 5;
			if (r.rlim_max != RLIM_INFINITY && hard > r.rlim_max)
				hard = r.rlim_max;
			r.rlim_cur = std::min(rlim_t(cpu), hard);
			r.rlim_max = hard;
			setrlimit(RLIMIT_CPU, &r);
		}
		execvp(argv[i], argv + i);
		int e = errno;
		std::fprintf(stderr, "limited: %s: %s\n", argv[i], std::strerror(e));
		_exit(e == ENOENT ? 127 : 126);
	}

	// Only --idle reads the work done; at the start it is none.
	unsigned long long last_work = 0;
	double last_change = now();
	for (;;) {
		timespec tick{1, 0};
		int sig = sigtimedwait(&watched, nullptr, &tick);
		if (sig == SIGINT || sig == SIGTERM || sig == SIGHUP) {
			stop_all(sig);
			return 128 + sig;
		}
		reap();
		if (command_status != -1) {
			// Nothing of the run outlives it.
			stop_all(SIGKILL);
			return exit_status(command_status);
		}
		if (!idle)
			continue;
		unsigned long long work = work_done();
		if (work != last_work) {
			last_work = work;
			last_change = now();
		} else if (now() - last_change >= idle) {
			std::fprintf(stderr, "limited: %s did no work for %ld s: stopped\n", argv[i], idle);
			stop_all(SIGTERM);
			return 124;
		}
	}
}

#include "launcher/containment.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "launcher/process_tree.h"

namespace tessik::launcher {

namespace {

// The kernel's Landlock ruleset attributes in their newest layout, written
// out here because Debian 12's headers know only the first field. A kernel
// that knows fewer fields accepts the longer record while the others are zero.
struct RulesetAttributes {
  std::uint64_t handled_access_fs;
  std::uint64_t handled_access_net;
  std::uint64_t scoped;
};
constexpr std::uint64_t kScopeSignal = 1ULL << 1;
// The Landlock versions: reparenting files is possible from 2 on, scopes from 6 on.
constexpr long kLandlockRefer = 2;
constexpr long kLandlockScopes = 6;

struct FilterRelease {
  void operator()(scmp_filter_ctx filter) const { seccomp_release(filter); }
};
using Filter = std::unique_ptr<void, FilterRelease>;

// A process id compared with a system call's argument as the kernel reads it,
// as 32 bits, whatever the upper half of the register holds.
scmp_arg_cmp argument_is(unsigned argument, pid_t value) {
  return scmp_arg_cmp{argument, SCMP_CMP_MASKED_EQ, 0xffffffffULL, static_cast<std::uint32_t>(value)};
}

std::optional<std::string> refuse(scmp_filter_ctx filter, int call, std::initializer_list<scmp_arg_cmp> arguments) {
  const int error = seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(EPERM), call, static_cast<unsigned>(arguments.size()),
                                           arguments.size() == 0 ? nullptr : arguments.begin());
  if (error == 0) return std::nullopt;
  return std::string("cannot add a seccomp rule: ") + std::strerror(-error);
}

std::optional<std::string> load_filter(const Shielded& shielded) {
  const Filter filter(seccomp_init(SCMP_ACT_ALLOW));
  if (!filter) return "cannot start a seccomp filter";
  std::optional<std::string> failure;
  auto add = [&](int call, std::initializer_list<scmp_arg_cmp> arguments) {
    if (!failure) failure = refuse(filter.get(), call, arguments);
  };

  // kill and rt_sigqueueinfo name one process, a group by its negated id, or
  // every process the user may signal by -1.
  std::vector<pid_t> targets = shielded.threads;
  targets.push_back(-1);
  for (const pid_t group : shielded.groups) targets.push_back(-group);
  for (const int call : {SCMP_SYS(kill), SCMP_SYS(rt_sigqueueinfo)}) {
    for (const pid_t target : targets) add(call, {argument_is(0, target)});
  }
  for (const pid_t thread : shielded.threads) {
    add(SCMP_SYS(tkill), {argument_is(0, thread)});
    add(SCMP_SYS(pidfd_open), {argument_is(0, thread)});
  }
  for (const int call : {SCMP_SYS(tgkill), SCMP_SYS(rt_tgsigqueueinfo)}) {
    for (const pid_t process : shielded.processes) add(call, {argument_is(0, process)});
    for (const pid_t thread : shielded.threads) add(call, {argument_is(1, thread)});
  }
  // A pidfd can also come from opening /proc/<pid>, which no filter sees.
  for (const int call : {SCMP_SYS(pidfd_send_signal), SCMP_SYS(pidfd_getfd), SCMP_SYS(ptrace),
                         SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev)}) {
    add(call, {});
  }
  if (failure) return failure;
  if (const int error = seccomp_load(filter.get()); error != 0) {
    return std::string("cannot load the seccomp filter: ") + std::strerror(-error);
  }
  return std::nullopt;
}

// Puts the process into a Landlock domain of its own where the kernel has
// one. Landlock keeps a domain's processes from what the kernel guards as
// tracing: /proc/<pid>/environ, fd, cwd and mem of every process outside.
// The domain restricts no file access: up to version 5 it handles only
// making block devices, which needs a privilege anyway, and reparenting,
// which it allows everywhere. From version 6 on it also keeps every signal
// inside. Nothing happens on kernels without it, or with only version 1,
// whose domains forbid moving files between folders.
void enter_landlock_domain() {
  const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (version < kLandlockRefer) return;
  RulesetAttributes attributes{};
  if (version >= kLandlockScopes) {
    attributes.scoped = kScopeSignal;
  } else {
    attributes.handled_access_fs = LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_REFER;
  }
  const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
  if (ruleset < 0) return;
  bool ready = true;
  if (attributes.handled_access_fs != 0) {
    landlock_path_beneath_attr everywhere{LANDLOCK_ACCESS_FS_REFER, ::open("/", O_PATH | O_CLOEXEC)};
    ready = everywhere.parent_fd >= 0 &&
            ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &everywhere, 0) == 0;
    if (everywhere.parent_fd >= 0) ::close(everywhere.parent_fd);
  }
  if (ready) ::syscall(SYS_landlock_restrict_self, ruleset, 0);
  ::close(ruleset);
}

void add_process(Shielded& shielded, pid_t process) {
  if (process <= 0) return;
  shielded.processes.push_back(process);
  shielded.threads.push_back(process);
  for (const pid_t thread : threads_of(process)) {
    if (thread != process) shielded.threads.push_back(thread);
  }
  if (const pid_t group = ::getpgid(process); group > 0) shielded.groups.push_back(group);
}

// Each id once: the engine often shares the host's group.
void drop_repeats(std::vector<pid_t>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

Shielded shielded_processes(pid_t launcher, pid_t engine) {
  Shielded shielded;
  add_process(shielded, launcher);
  add_process(shielded, engine);
  add_process(shielded, parent_of(engine).value_or(0));
  for (auto* ids : {&shielded.processes, &shielded.threads, &shielded.groups}) drop_repeats(*ids);
  return shielded;
}

std::optional<std::string> confine(const Shielded& shielded) {
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    return std::string("cannot set no_new_privs: ") + std::strerror(errno);
  }
  enter_landlock_domain();
  return load_filter(shielded);
}

}  // namespace tessik::launcher

// The child runner on Windows: candorix.exe started with CreateProcessW, its
// arguments quoted as the C runtime splits them, standard output and error
// captured in files (or a pipe nobody reads, or none), memory capped by a
// job object, and a time limit.
// windows.h first: psapi.h needs its types.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "test_support.h"

namespace candorix::test {
namespace {

std::wstring Wide(const std::string& utf8) { return Utf8Path(utf8).wstring(); }

// One argument as CommandLineToArgvW and the C runtime read it back: quoted,
// with the backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = 2 * backslashes + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// A file for the child's output, shared for reading and writing as the
// command processor opens one for "> file".
HANDLE CreateOutput(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void CloseIfOpen(HANDLE handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
}

// What a started child needs until it is collected, by process id.
struct Child {
  HANDLE process = nullptr;
  HANDLE job = nullptr;
  unsigned alarmSeconds = 60;
};
std::mutex gChildrenLock;
std::map<int, Child> gChildren;

}  // namespace

CandorixProcess::CandorixProcess(const std::vector<std::string>& args,
                                 const std::filesystem::path& cwd, const ChildLimits& limits) {
  HANDLE out = nullptr;
  HANDLE unread = nullptr;  // the reading end of a pipe nobody reads, closed at once
  switch (limits.standardOutput) {
    case ChildStdout::kCaptured:
      out = CreateOutput(capture_.path() / "stdout");
      break;
    case ChildStdout::kClosed:
      break;
    case ChildStdout::kBrokenPipe: {
      SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
      if (!::CreatePipe(&unread, &out, &inherit, 0)) return;
      break;
    }
    case ChildStdout::kFull:
      return;  // Windows has no device that is always full
    case ChildStdout::kIntoFile:
      out = CreateOutput(cwd / Utf8Path(limits.stdoutFile));
      break;
  }
  if (limits.standardOutput != ChildStdout::kCaptured) WriteFile(capture_ / "stdout", "");
  const HANDLE err = CreateOutput(capture_.path() / "stderr");
  CloseIfOpen(unread);
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    CloseIfOpen(out);
    CloseIfOpen(err);
    return;
  }

  const std::wstring program = Wide(CANDORIX_BINARY);
  std::wstring line;
  AppendQuoted(line, program);
  for (const std::string& arg : args) {
    line += L' ';
    AppendQuoted(line, Wide(arg));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out;
  startup.hStdError = err;
  // Memory is capped for the whole job; the child starts suspended so that
  // it runs inside it from its first instruction.
  const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
  limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (limits.addressSpaceBytes != 0) {
    limit.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limit.ProcessMemoryLimit = static_cast<SIZE_T>(limits.addressSpaceBytes);
  }
  PROCESS_INFORMATION process{};
  const std::wstring directory = cwd.wstring();
  const bool started =
      job != nullptr &&
      ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit) &&
      ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, directory.c_str(), &startup,
                       &process);
  CloseIfOpen(out);
  CloseIfOpen(err);
  if (!started) {
    CloseIfOpen(job);
    return;
  }
  (void)::AssignProcessToJobObject(job, process.hProcess);
  (void)::ResumeThread(process.hThread);
  ::CloseHandle(process.hThread);
  pid_ = static_cast<int>(process.dwProcessId);
  const std::lock_guard<std::mutex> lock(gChildrenLock);
  gChildren[pid_] = Child{process.hProcess, job, limits.alarmSeconds};
}

CandorixProcess::~CandorixProcess() {
  if (pid_ > 0) (void)Wait();
}

bool CandorixProcess::Running() const {
  const std::lock_guard<std::mutex> lock(gChildrenLock);
  const auto child = gChildren.find(pid_);
  return child != gChildren.end() &&
         ::WaitForSingleObject(child->second.process, 0) == WAIT_TIMEOUT;
}

LimitedRunResult CandorixProcess::Wait() {
  LimitedRunResult result;
  Child child;
  {
    const std::lock_guard<std::mutex> lock(gChildrenLock);
    const auto found = gChildren.find(pid_);
    pid_ = -1;
    if (found == gChildren.end()) return result;
    child = found->second;
    gChildren.erase(found);
  }
  if (::WaitForSingleObject(child.process, child.alarmSeconds * 1000) != WAIT_OBJECT_0) {
    (void)::TerminateProcess(child.process, 124);  // hung: ended as by an alarm
    (void)::WaitForSingleObject(child.process, INFINITE);
  } else {
    DWORD status = 0;
    if (::GetExitCodeProcess(child.process, &status)) result.run.status = static_cast<int>(status);
  }
  PROCESS_MEMORY_COUNTERS memory{};
  if (::K32GetProcessMemoryInfo(child.process, &memory, sizeof memory)) {
    result.maxResidentKb = static_cast<long>(memory.PeakWorkingSetSize / 1024);
  }
  ::CloseHandle(child.process);
  ::CloseHandle(child.job);
  result.run.out = ReadFile(capture_ / "stdout");
  result.run.err = ReadFile(capture_ / "stderr");
  return result;
}

// Windows shows no process's open files by name; the output being written is
// the file in `dir` that is none of `except` (the temporary file, by its name).
std::int64_t SizeOfFileBeingWritten(int pid, const std::filesystem::path& dir,
                                    const std::vector<std::string>& except) {
  (void)pid;
  std::error_code error;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = Utf8String(it->path().filename());
    if (std::find(except.begin(), except.end(), name) != except.end()) continue;
    if (it->is_regular_file(error)) return static_cast<std::int64_t>(it->file_size(error));
  }
  return -1;
}

// Windows has no O_TMPFILE and no seccomp: nothing to refuse.
bool RefuseUnnamedFiles() { return false; }

LimitedRunResult RunCandorixLimited(const std::vector<std::string>& args,
                                    const std::filesystem::path& cwd, const ChildLimits& limits) {
  CandorixProcess process(args, cwd, limits);
  return process.Wait();
}

RunResult RunCandorixBinary(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                            std::uint64_t fileSizeLimit) {
  // Windows has no limit on the size of the files a process writes.
  (void)fileSizeLimit;
  return RunCandorixLimited(args, cwd, ChildLimits{}).run;
}

}  // namespace candorix::test

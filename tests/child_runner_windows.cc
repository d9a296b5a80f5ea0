// The child runner on Windows: candorix.exe started with CreateProcessW, its
// arguments quoted as the C runtime splits them, standard output and error
// captured in files, memory capped by a job object, and a time limit.
#include <windows.h>
#include <psapi.h>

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

HANDLE CreateCapture(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

LimitedRunResult RunCandorixLimited(const std::vector<std::string>& args,
                                    const std::filesystem::path& cwd, const ChildLimits& limits) {
  LimitedRunResult result;
  TempDir capture;
  const std::filesystem::path outPath = capture.path() / "stdout";
  const std::filesystem::path errPath = capture.path() / "stderr";
  {
    const Handle out(CreateCapture(outPath));
    const Handle err(CreateCapture(errPath));
    if (out.get() == INVALID_HANDLE_VALUE || err.get() == INVALID_HANDLE_VALUE) return result;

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
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    // Memory is capped for the whole job; the child starts suspended so that
    // it runs inside it from its first instruction.
    const Handle job(::CreateJobObjectW(nullptr, nullptr));
    if (job.get() == nullptr) return result;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
    limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (limits.addressSpaceBytes != 0) {
      limit.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
      limit.ProcessMemoryLimit = static_cast<SIZE_T>(limits.addressSpaceBytes);
    }
    if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limit,
                                   sizeof limit)) {
      return result;
    }
    PROCESS_INFORMATION process{};
    const std::wstring directory = cwd.wstring();
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                          CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, directory.c_str(),
                          &startup, &process)) {
      return result;
    }
    const Handle child(process.hProcess);
    const Handle thread(process.hThread);
    (void)::AssignProcessToJobObject(job.get(), child.get());
    (void)::ResumeThread(thread.get());
    const DWORD waited = ::WaitForSingleObject(child.get(), limits.alarmSeconds * 1000);
    if (waited != WAIT_OBJECT_0) {
      (void)::TerminateProcess(child.get(), 124);
      (void)::WaitForSingleObject(child.get(), INFINITE);
    } else {
      DWORD status = 0;
      if (::GetExitCodeProcess(child.get(), &status)) result.run.status = static_cast<int>(status);
    }
    PROCESS_MEMORY_COUNTERS memory{};
    if (::K32GetProcessMemoryInfo(child.get(), &memory, sizeof memory)) {
      result.maxResidentKb = static_cast<long>(memory.PeakWorkingSetSize / 1024);
    }
  }
  result.run.out = ReadFile(Utf8String(outPath));
  result.run.err = ReadFile(Utf8String(errPath));
  return result;
}

RunResult RunCandorixBinary(const std::vector<std::string>& args,
                            const std::filesystem::path& cwd, std::uint64_t fileSizeLimit) {
  // Windows has no limit on the size of the files a process writes.
  (void)fileSizeLimit;
  return RunCandorixLimited(args, cwd, ChildLimits{}).run;
}

}  // namespace candorix::test

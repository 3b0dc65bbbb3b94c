// Prints what a running process holds, in one line, for the long-run checks:
//   process_probe PID | NAME
// memory_kb (resident set / working set), private_kb (anonymous / committed
// private memory), handles (open file descriptors / kernel handles), threads,
// and on Windows the GDI and USER objects (0 under Wine, which does not count
// them). Exits 1 when there is no such
// process.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <vector>

namespace {

// Handles of the process from the system's handle table (class 16 of
// NtQuerySystemInformation), which Wine fills while its
// GetProcessHandleCount reports 0; -1 when the table cannot be read.
long count_handles(DWORD pid) {
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    // The layout each table entry is read as; only owner is used, and it is matched against the
    // pid. On a 64-bit build the pointer makes an entry 24 bytes: 4 + 1 + 1 + 2, then 8, then 4
    // padded to 8.
    struct Entry {
        ULONG owner;
        BYTE type, flags;
        USHORT value;
        PVOID object;
        ULONG access;
    };
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto query = ntdll ? reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")))
                       : nullptr;
    if (!query) return -1;
    // This status makes the loop below retry with a doubled buffer; any other nonzero status ends
    // in -1.
    constexpr LONG kTooSmall = static_cast<LONG>(0xC0000004);
    std::vector<unsigned char> table(1 << 16);
    LONG status;
    for (;;) {
        ULONG needed = 0;
        status = query(16, table.data(), static_cast<ULONG>(table.size()), &needed);
        // Growth stops once the buffer reaches 64 MiB, which is ten doublings from 64 KiB. A table
        // still too large at that size leaves status nonzero, so the function returns -1.
        if (status != kTooSmall || table.size() >= (64u << 20)) break;
        table.resize(table.size() * 2);
    }
    if (status != 0) return -1;
    ULONG count;
    // The table opens with the entry count. memcpy reads it, and each entry below, out of the byte
    // buffer without relying on the buffer's alignment.
    std::memcpy(&count, table.data(), sizeof count);
    // Entries start at the first offset after the count that is aligned for Entry: 8 on a 64-bit
    // build, 4 on a 32-bit one.
    const size_t first = alignof(Entry) > sizeof(ULONG) ? alignof(Entry) : sizeof(ULONG);
    // Rejects a count larger than the buffer can hold, so every read below stays inside it. For
    // example, 64 KiB with 24-byte entries at offset 8 holds at most 2730.
    if (count > (table.size() - first) / sizeof(Entry)) return -1;
    long mine = 0;
    for (ULONG i = 0; i < count; ++i) {
        Entry e;
        std::memcpy(&e, table.data() + first + i * sizeof(Entry), sizeof e);
        if (e.owner == pid) ++mine;
    }
    return mine;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // A name such as notepad.exe parses to 0, and pid 0 selects the match by executable name
    // below.
    DWORD pid = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
    DWORD threads = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 1;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        // Names compare without regard to case. The first matching entry wins, and its id replaces
        // pid.
        if ((pid != 0 && entry.th32ProcessID == pid) || (pid == 0 && _stricmp(entry.szExeFile, argv[1]) == 0)) {
            pid = entry.th32ProcessID;
            threads = entry.cntThreads;
            break;
        }
    }
    CloseHandle(snapshot);
    // threads stays 0 when no entry matched, and that is the exit for a process that was not
    // found.
    if (threads == 0) return 1;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return 1;
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    // Neither result is checked. On failure memory stays zeroed and count stays 0, so those fields
    // print as 0.
    GetProcessMemoryInfo(process, &memory, sizeof memory);
    DWORD count = 0;
    GetProcessHandleCount(process, &count);
    const long listed = count_handles(pid);
    // The system's count wins unless it is 0; then the table count is used if the table could be
    // read. For example, count 0 with listed 37 prints 37, and count 0 with listed -1 prints 0.
    const unsigned long handles = count != 0 || listed < 0 ? count : static_cast<unsigned long>(listed);
    std::printf("pid=%lu memory_kb=%lu private_kb=%lu handles=%lu threads=%lu gdi=%lu user=%lu\n",
                static_cast<unsigned long>(pid), static_cast<unsigned long>(memory.WorkingSetSize / 1024),
                static_cast<unsigned long>(memory.PagefileUsage / 1024), handles,
                static_cast<unsigned long>(threads), static_cast<unsigned long>(GetGuiResources(process, GR_GDIOBJECTS)),
                static_cast<unsigned long>(GetGuiResources(process, GR_USEROBJECTS)));
    CloseHandle(process);
    return 0;
}

#else
#include <dirent.h>

namespace {

// The process whose command name is `name`, or 0.
long find_by_name(const char* name) {
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    long found = 0;
    // Numeric entries of /proc are processes. Others, such as self, parse to 0 and are skipped.
    while (dirent* e = readdir(proc)) {
        const long pid = std::strtol(e->d_name, nullptr, 10);
        if (pid <= 0) continue;
        std::string path = "/proc/" + std::string(e->d_name) + "/comm";
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            char comm[64] = {};
            // Strips the trailing newline of comm; the buffer cuts names to 63 characters.
            if (std::fgets(comm, sizeof comm, f)) comm[std::strcspn(comm, "\n")] = 0;
            std::fclose(f);
            // There is no early exit, so when several processes share the name the one listed last
            // is returned.
            if (std::strcmp(comm, name) == 0) found = pid;
        }
    }
    closedir(proc);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    char* end = nullptr;
    long pid = std::strtol(argv[1], &end, 10);
    // Any character after the digits makes the argument a name. An empty argument parses to 0 and
    // exits with 1 below.
    if (*end) pid = find_by_name(argv[1]);
    if (pid <= 0) return 1;
    const std::string base = "/proc/" + std::to_string(pid);
    FILE* status = std::fopen((base + "/status").c_str(), "r");
    if (!status) return 1;
    long rss = 0, anon = 0, threads = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        // Each line is tried against all three fields, and a line that does not match leaves the
        // value unchanged. A field missing from the file therefore prints as 0; the values are the
        // kB figures the file reports.
        std::sscanf(line, "VmRSS: %ld", &rss);
        std::sscanf(line, "RssAnon: %ld", &anon);
        std::sscanf(line, "Threads: %ld", &threads);
    }
    std::fclose(status);
    long handles = 0;
    // When the fd directory cannot be opened, handles stays 0.
    if (DIR* fds = opendir((base + "/fd").c_str())) {
        while (dirent* e = readdir(fds))
            if (e->d_name[0] != '.') ++handles;
        closedir(fds);
    }
    std::printf("pid=%ld memory_kb=%ld private_kb=%ld handles=%ld threads=%ld\n", pid, rss, anon, handles, threads);
    return 0;
}
#endif

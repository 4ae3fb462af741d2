#include "resources/ZipFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/OVLogManager.h"

namespace fs = std::filesystem;

namespace OVZip {

namespace {

struct Shared {
    std::atomic<std::int64_t> unzippedSize{0};
    std::atomic<std::int64_t> needUnzippedSize{0};
    std::atomic<bool> unzipping{false};
    std::atomic<bool> unzipSuccess{false};
    std::mutex lock;  // the two paths and the worker handle
    std::string srcFile;
    std::string dstFile;
    std::thread worker;

    ~Shared() {
        if (worker.joinable()) worker.join();
    }
};

Shared& State() {
    // Made on first use and outliving any log line the worker writes: the log manager is made first.
    static Shared* s = [] {
        OVLogManager::Instance();
        static Shared instance;
        return &instance;
    }();
    return *s;
}

OVLogManager& Log() { return OVLogManager::Instance(); }

// Writes all `n` bytes; false with errno set when the file cannot take them.
bool WriteAll(int fd, const unsigned char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Why an entry name may not be written below the destination ("" when it may).
std::string Refusal(const std::string& name) {
    if (name.empty()) return "empty name";
    if (name.front() == '/') return "absolute path";
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return "drive letter";
    int depth = 0;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string segment = name.substr(start, end - start);
        if (segment == "..") {
            if (--depth < 0) return "\"..\" leaves the destination";
        } else if (!segment.empty() && segment != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return "";
}

std::string JoinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// An entry name that Refusal() let through, with its "." and ".." steps and empty segments taken
// out, so the path that is checked is the path that is created (a ".." after a link would
// otherwise climb from wherever the link points). `folderEntry` when the name ends in a folder.
std::string Lexical(const std::string& name, bool& folderEntry) {
    std::vector<std::string> segments;
    std::string last;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        last = name.substr(start, end - start);
        if (last == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!last.empty() && last != ".") {
            segments.push_back(last);
        }
        start = end + 1;
    }
    folderEntry = last.empty() || last == "." || last == "..";
    std::string out;
    for (const std::string& segment : segments) out = JoinPath(out, segment);
    return out;
}

// True when the deepest part of `path` that exists (a link counts, a dangling one too) resolves
// to `root` or below it. `root` is canonical. Whatever is created below that part is made new by
// the unzip, as real folders, so it stays below it.
bool ResolvesInside(const std::string& root, const fs::path& path) {
    std::error_code ec;
    fs::path probe = path.empty() ? fs::path(".") : path;
    for (;;) {
        const fs::file_status st = fs::symlink_status(probe, ec);
        if (fs::exists(st)) break;
        if (probe == "." || probe.parent_path() == probe) return false;
        probe = probe.has_parent_path() ? probe.parent_path() : fs::path(".");
    }
    const std::string real = fs::canonical(probe, ec).generic_string();
    if (ec) return false;  // a dangling link or a loop
    const std::string prefix = root.ends_with('/') ? root : root + "/";
    return real == root || real.starts_with(prefix);
}

bool IsSymlinkEntry(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

struct ArchiveCloser {
    void operator()(zip_t* za) const {
        if (za) zip_discard(za);
    }
};

// Where one entry goes.
struct Target {
    zip_uint64_t index = 0;
    std::string name;      // as in the archive, back-slashes normalised (for log lines)
    std::string folder;    // the destination joined with the entry's folder part
    std::string filePath;  // empty for a folder entry
    std::uint64_t size = 0;
    bool sizeKnown = false;
    bool link = false;  // a symbolic-link entry: created neither as a link nor as anything else
};

// Both folders an entry touches (the one it creates, the one its file lands in) resolve inside
// the destination; logs the refusal otherwise.
bool TargetInside(const std::string& root, const Target& t, const std::string& srcFile) {
    const bool inside = ResolvesInside(root, fs::path(t.folder)) &&
                        (t.filePath.empty() || ResolvesInside(root, fs::path(t.filePath).parent_path()));
    if (!inside) {
        Log().LogError("ZipFile.Decompress refused entry {0}: its folder lies outside the destination. File: {1}",
                       t.name, srcFile);
    }
    return inside;
}

// Reads and checks every entry's name before anything is created: a name that leaves the
// destination lexically, or whose folder resolves outside it through a link already there, fails
// the whole unzip with nothing written.
bool PlanEntries(zip_t* za, const std::string& srcFile, const std::string& dstDir, const std::string& root,
                 std::vector<Target>& targets) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    targets.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        Target t;
        t.index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, t.index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            Log().LogError("ZipFile.Decompress read entry failed! File: {0}, Exception: {1}", srcFile,
                           zip_strerror(za));
            return false;
        }
        t.name = ZipFile::NormalizePath(st.name);
        const std::string refusal = Refusal(t.name);
        if (!refusal.empty()) {
            Log().LogError("ZipFile.Decompress refused entry {0}: {1}. File: {2}", t.name, refusal, srcFile);
            return false;
        }
        t.sizeKnown = (st.valid & ZIP_STAT_SIZE) != 0;
        t.size = st.size;
        t.link = IsSymlinkEntry(za, t.index);
        if (t.link) {
            targets.push_back(std::move(t));
            continue;
        }
        bool folderEntry = false;
        const std::string relative = Lexical(t.name, folderEntry);
        const std::size_t slash = relative.rfind('/');
        const std::string dirPart =
            folderEntry ? relative : (slash == std::string::npos ? "" : relative.substr(0, slash));
        t.folder = JoinPath(dstDir, dirPart);
        if (!folderEntry) {
            t.filePath = JoinPath(dstDir, relative);
            const std::size_t at = t.filePath.find("gameconfig/localinfo.xml");
            if (at != std::string::npos && at > 0)
                ReplaceAll(t.filePath, "gameconfig/localinfo.xml", "gameconfig/localinfo.xmltmp");
        }
        if (!TargetInside(root, t, srcFile)) return false;
        targets.push_back(std::move(t));
    }
    return true;
}

// Unpacks everything; false (with the line logged) at the first failure.
bool Decompress(const std::string& srcFile, const std::string& dstDir, Shared& s) {
    std::error_code ec;
    if (!dstDir.empty() && !fs::exists(dstDir, ec)) fs::create_directories(dstDir, ec);

    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(srcFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        Log().LogError("ZipFile.Decompress open zip failed! File: {0}, Exception: {1}", srcFile,
                       zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return false;
    }
    zip_t* za = archive.get();
    const std::string root =
        fs::canonical(dstDir.empty() ? fs::current_path(ec) : fs::path(dstDir), ec).generic_string();
    if (ec) {
        Log().LogError("ZipFile.Decompress CreateDirectory failed: {0}, Exception: {1}", dstDir, ec.message());
        return false;
    }
    std::vector<Target> targets;
    if (!PlanEntries(za, srcFile, dstDir, root, targets)) return false;

    std::vector<unsigned char> block(ZipFile::BlockSize);
    for (const Target& t : targets) {
        if (t.link) {
            Log().LogError("ZipFile.Decompress skipped symbolic link entry {0}. File: {1}", t.name, srcFile);
            continue;
        }
        // Checked again right before anything is created for it: the folders may have changed
        // since the plan was made.
        if (!TargetInside(root, t, srcFile)) return false;
        if (!t.folder.empty() && !fs::exists(t.folder, ec)) {
            fs::create_directories(t.folder, ec);
            Log().LogError("ZipFile.Decompress CreateDirectory: {0}", t.folder);
            if (ec)
                Log().LogError("ZipFile.Decompress CreateDirectory failed: {0}, Exception: {1}", t.folder,
                               ec.message());
        }
        if (t.filePath.empty()) continue;  // a folder entry

        // Replace whatever is there, a link included, instead of writing through it.
        if (fs::is_symlink(t.filePath, ec)) fs::remove(t.filePath, ec);

        zip_file_t* entry = zip_fopen_index(za, t.index, 0);
        if (entry == nullptr) {
            Log().LogError("ZipFile.Decompress open entry failed! Entry: {0}, Exception: {1}", t.name,
                           zip_strerror(za));
            return false;
        }
        // O_NOFOLLOW: a link put in the file's place after the check above is refused, not followed.
        const int fd = ::open(t.filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int err = errno;
            zip_fclose(entry);
            Log().LogError("ZipFile.Decompress create file failed! File: {0}, Exception: {1}", t.filePath,
                           std::error_code(err, std::generic_category()).message());
            return false;
        }
        // The zip library checks the data against the entry's CRC-32 as the last block is read
        // (that read fails with "CRC error"); the length is compared here.
        std::int64_t written = 0;
        bool ok = true;
        std::string failure;
        for (;;) {
            const zip_int64_t n = zip_fread(entry, block.data(), block.size());
            if (n < 0) {
                ok = false;
                failure = zip_file_strerror(entry);
                break;
            }
            if (n == 0) break;
            if (t.sizeKnown && static_cast<std::uint64_t>(written + n) > t.size) {
                // Data past the recorded length are never written: the record bounds the disk.
                ok = false;
                failure = "entry longer than the archive's record";
                break;
            }
            if (!WriteAll(fd, block.data(), static_cast<std::size_t>(n))) {
                ok = false;
                failure = std::error_code(errno, std::generic_category()).message();
                break;
            }
            written += n;
            s.unzippedSize.fetch_add(n);
        }
        if (::close(fd) != 0 && ok) {
            ok = false;
            failure = "cannot close the file: " + std::error_code(errno, std::generic_category()).message();
        }
        const int closeError = zip_fclose(entry);
        if (ok && closeError != 0) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, closeError);
            failure = zip_error_strerror(&ze);
            zip_error_fini(&ze);
            ok = false;
        }
        if (ok && t.sizeKnown && written != static_cast<std::int64_t>(t.size)) {
            ok = false;
            failure = "entry length differs from the archive's record";
        }
        if (!ok) {
            Log().LogError("ZipFile.Decompress failed! Entry: {0}, File: {1}, Exception: {2}", t.name, t.filePath,
                           failure);
            return false;
        }
    }
    return true;
}

}  // namespace

std::string ZipFile::NormalizePath(const std::string& path) {
    std::string out = path;
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

std::int64_t ZipFile::UnzippedSize() { return State().unzippedSize.load(); }
void ZipFile::SetUnzippedSize(std::int64_t value) { State().unzippedSize.store(value); }
std::int64_t ZipFile::NeedUnzippedSize() { return State().needUnzippedSize.load(); }
void ZipFile::SetNeedUnzippedSize(std::int64_t value) { State().needUnzippedSize.store(value); }
bool ZipFile::Unzipping() { return State().unzipping.load(); }
void ZipFile::SetUnzipping(bool value) { State().unzipping.store(value); }
bool ZipFile::UnzipSuccess() { return State().unzipSuccess.load(); }
void ZipFile::SetUnzipSuccess(bool value) { State().unzipSuccess.store(value); }

std::string ZipFile::SrcFile() {
    Shared& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.srcFile;
}

std::string ZipFile::DstFile() {
    Shared& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.dstFile;
}

bool ZipFile::UnZip(const std::string& szSrcFile, const std::string& szDstDir) {
    Shared& s = State();
    if (s.unzipping.load()) {
        Log().LogError("ZipFile.UnZip, an unzip is still running! File: {0}", szSrcFile);
        return false;
    }
    s.unzippedSize.store(0);
    std::error_code ec;
    const auto length = fs::file_size(szSrcFile, ec);
    if (ec || !fs::is_regular_file(szSrcFile, ec)) {
        Log().LogError("ZipFile.UnZip, cant find zip file! File: {0}", szSrcFile);
        return false;
    }
    s.needUnzippedSize.store(static_cast<std::int64_t>(length));
    s.unzipSuccess.store(false);
    s.unzipping.store(true);
    std::lock_guard<std::mutex> lock(s.lock);
    s.srcFile = NormalizePath(szSrcFile);
    s.dstFile = NormalizePath(szDstDir);
    if (s.worker.joinable()) s.worker.join();  // the last worker has cleared its flag already
    s.worker = std::thread(&ZipFile::Worker, s.srcFile, s.dstFile);
    return true;
}

void ZipFile::Worker(std::string srcFile, std::string dstDir) {
    Shared& s = State();
    std::error_code ec;
    bool success = false;
    if (fs::is_regular_file(srcFile, ec)) {
        try {
            success = Decompress(srcFile, dstDir, s);
        } catch (const std::exception& e) {
            Log().LogError("ZipFile.Decompress failed! File: {0}, Exception: {1}", srcFile, e.what());
        }
    }
    s.unzipSuccess.store(success);
    s.unzipping.store(false);
}

bool ZipFile::Zip(const std::string& szDir, const std::string& szDstFile, int compressLevel) {
    const std::string dir = NormalizePath(szDir);
    const std::string dstFile = NormalizePath(szDstFile);
    std::error_code ec;
    const fs::path parent = fs::path(dstFile).parent_path();
    if (!parent.empty() && !fs::exists(parent, ec)) fs::create_directories(parent, ec);
    int error = 0;
    zip_t* za = zip_open(dstFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (za == nullptr) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        Log().LogError("ZipFile.Zip create zip failed! File: {0}, Exception: {1}", dstFile, zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return false;
    }
    const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
    const std::time_t now = std::time(nullptr);
    const zip_uint32_t level = static_cast<zip_uint32_t>(compressLevel < 0 ? 0 : compressLevel > 9 ? 9 : compressLevel);
    bool ok = true;
    std::string failure;
    // Entries in the order the file system lists them, sub-folders added where they appear.
    std::function<void(const fs::path&)> addFolder = [&](const fs::path& folder) {
        std::error_code dirEc;
        for (const auto& item : fs::directory_iterator(folder, dirEc)) {
            if (!ok) return;
            std::error_code itemEc;
            if (item.is_directory(itemEc)) {
                addFolder(item.path());
                continue;
            }
            if (!item.is_regular_file(itemEc)) continue;
            std::string path = NormalizePath(item.path().generic_string());
            std::string name = path.starts_with(prefix) ? path.substr(prefix.size()) : path;
            zip_source_t* source = zip_source_file(za, path.c_str(), 0, -1);
            if (source == nullptr) {
                ok = false;
                failure = zip_strerror(za);
                return;
            }
            const zip_int64_t index = zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) {
                zip_source_free(source);
                ok = false;
                failure = zip_strerror(za);
                return;
            }
            const zip_uint64_t at = static_cast<zip_uint64_t>(index);
            zip_set_file_compression(za, at, level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE, level);
            zip_file_set_mtime(za, at, now, 0);
        }
        if (dirEc && ok) {
            ok = false;
            failure = dirEc.message();
        }
    };
    addFolder(fs::path(dir));
    if (ok && zip_close(za) != 0) {
        ok = false;
        failure = zip_strerror(za);
    }
    if (!ok) {
        zip_discard(za);
        fs::remove(dstFile, ec);
        Log().LogError("ZipFile.Zip failed! Folder: {0}, File: {1}, Exception: {2}", dir, dstFile, failure);
        return false;
    }
    return true;
}

}  // namespace OVZip

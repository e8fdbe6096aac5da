#include "config/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vertanum::config {
namespace {

std::string Folder(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a path finally names, following symbolic links; the path itself when it does not
// exist yet.
std::string ResolveTarget(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
    return path;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void Fail(FileError* error, const std::string& what, const std::string& reason) {
    if (error) error->message = what + ": " + reason;
}

void Fail(FileError* error, const std::string& what, int error_number) {
    Fail(error, what, DescribeErrno(error_number));
}

// Why a file of this kind is neither read nor replaced.
std::string NotRegularReason(mode_t mode) {
    return S_ISDIR(mode) ? DescribeErrno(EISDIR) : "это не обычный файл";
}

std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kKib = 1024;
    if (bytes % (kKib * kKib) == 0) return std::to_string(bytes / (kKib * kKib)) + " МБ";
    if (bytes % kKib == 0) return std::to_string(bytes / kKib) + " КБ";
    return std::to_string(bytes) + " байт";
}

void TooLarge(FileError* error, const std::string& path, std::size_t max_size) {
    if (error) {
        error->message = "Файл " + path + " слишком велик (больше " + SizeText(max_size) + ").";
    }
}

}  // namespace

std::string DescribeErrno(int e) {
    switch (e) {
        case ENOENT:
            return "файл или папка не найдены";
        case EACCES:
        case EPERM:
            return "нет прав доступа";
        case ENOSPC:
            return "на диске нет места";
        case EDQUOT:
            return "исчерпана дисковая квота";
        case EROFS:
            return "диск доступен только для чтения";
        case EISDIR:
            return "указана папка, а не файл";
        case ENOTDIR:
            return "неверный путь к файлу";
        case EFBIG:
            return "файл слишком велик";
        case ENAMETOOLONG:
            return "слишком длинное имя файла";
        case EIO:
            return "ошибка ввода-вывода";
        default:
            return std::strerror(e);
    }
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// Opens a regular file of at most `max_size` bytes for reading: a descriptor, or -1 with the
// reason.
int OpenRegularFile(const std::string& path, std::size_t max_size, FileError* error) {
    // Looked at before opening: opening a device can already do something, and a pipe would
    // wait for a writer for ever.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        Fail(error, "Невозможно открыть файл " + path, errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        Fail(error, "Невозможно прочитать файл " + path, NotRegularReason(st.st_mode));
        return -1;
    }
    // Without waiting, in case something else has taken the name's place in the meantime.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(error, "Невозможно открыть файл " + path, errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        Fail(error, "Невозможно прочитать файл " + path, e);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(error, "Невозможно прочитать файл " + path, NotRegularReason(st.st_mode));
        return -1;
    }
    if (int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (static_cast<std::size_t>(st.st_size) > max_size) {
        ::close(fd);
        TooLarge(error, path, max_size);
        return -1;
    }
    return fd;
}

}  // namespace

bool CheckReadableFile(const std::string& path, std::size_t max_size, FileError* error) {
    const int fd = OpenRegularFile(path, max_size, error);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t max_size,
                                         FileError* error) {
    const int fd = OpenRegularFile(path, max_size, error);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            Fail(error, "Невозможно прочитать файл " + path, e);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
        if (bytes.size() > max_size) {
            ::close(fd);
            TooLarge(error, path, max_size);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

bool CheckSaveTarget(const std::string& path, FileError* error) {
    struct stat st {};
    // Nothing there yet (or a path that cannot be reached: the write itself then says why).
    if (::stat(path.c_str(), &st) != 0) return true;
    const std::string what = "Невозможно сохранить файл " + path;
    if (!S_ISREG(st.st_mode)) {
        Fail(error, what, NotRegularReason(st.st_mode));
        return false;
    }
    // The file would be replaced by a rename, which only asks the folder; the file's own
    // protection is honoured here, as the Windows program could not write such a file either.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail(error, what, errno);
        return false;
    }
    if ((st.st_mode & 0222) == 0) {
        Fail(error, what, EACCES);
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, FileError* error) {
    if (!CheckSaveTarget(path, error)) return false;
    const std::string target = ResolveTarget(path);
    const std::string folder = Folder(target);
    std::string pattern = target + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        Fail(error, "Невозможно сохранить файл " + path, errno);
        return false;
    }
    const std::string temp(name.data());
    auto abandon = [&](int e) {
        ::close(fd);
        ::unlink(temp.c_str());
        Fail(error, "Невозможно сохранить файл " + path, e);
        return false;
    };

    struct stat old {};
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return abandon(errno);
    if (!WriteAll(fd, bytes)) return abandon(errno);
    if (::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        int e = errno;
        ::unlink(temp.c_str());
        Fail(error, "Невозможно сохранить файл " + path, e);
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int e = errno;
        ::unlink(temp.c_str());
        Fail(error, "Невозможно сохранить файл " + path, e);
        return false;
    }
    // The rename itself must reach the disk too, or a crash could bring the old file back.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool CopyFileAtomically(const std::string& from, const std::string& to, FileError* error) {
    auto bytes = ReadWholeFile(from, static_cast<std::size_t>(1) << 30, error);
    if (!bytes) return false;
    return WriteFileAtomically(to, *bytes, error);
}

}  // namespace vertanum::config

#include "config/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "text/shown_text.hpp"

namespace vertanum::config {
namespace {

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
        error->message =
            "Файл " + text::ShownPath(path) + " слишком велик (" + TooLargeReason(max_size) + ").";
        error->reason = TooLargeReason(max_size);
        error->error_number = EFBIG;
    }
}

}  // namespace

void Fail(FileError* error, const std::string& what, const std::string& reason, int error_number) {
    if (!error) return;
    error->message = what + ": " + reason;
    error->reason = reason;
    error->error_number = error_number;
}

void Fail(FileError* error, const std::string& what, int error_number) {
    Fail(error, what, DescribeErrno(error_number), error_number);
}

std::string TooLargeReason(std::size_t max_size) {
    return "больше " + SizeText(max_size);
}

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
        case ELOOP:
            return "слишком много символических ссылок в пути";
        case EEXIST:
            return "файл уже существует";
        case EBUSY:
        case ETXTBSY:
            return "файл занят";
        case EXDEV:
            return "файлы на разных файловых системах";
        case EMLINK:
            return "у файла слишком много имён";
        case ENXIO:
        case ENODEV:
            return "устройство не найдено";
        case EAGAIN:
            return "ресурс временно недоступен";
        case EINTR:
            return "операция прервана";
        case EINVAL:
            return "недопустимый аргумент";
        case ENOMEM:
            return "недостаточно памяти";
        case EMFILE:
        case ENFILE:
            return "открыто слишком много файлов";
        case EOPNOTSUPP:
            return "операция не поддерживается файловой системой";
        case ESTALE:
            return "файл на сетевом диске больше не доступен";
        case EBADF:
            return "файл уже закрыт";
        default:
            return "системная ошибка " + std::to_string(e);
    }
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

FileFingerprint FingerprintOf(std::string_view bytes) {
    // FNV-1a: quick, and more than enough to tell an edited file from the one that was read.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return {bytes.size(), hash};
}

bool NameSameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    struct stat sa {};
    struct stat sb {};
    const bool a_exists = ::stat(a.c_str(), &sa) == 0;
    const bool b_exists = ::stat(b.c_str(), &sb) == 0;
    if (a_exists && b_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (a_exists != b_exists) return false;
    std::error_code ea;
    std::error_code eb;
    const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
    const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
    return !ea && !eb && ca == cb;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int OpenRegularFile(const std::string& path, std::size_t max_size, FileError* error) {
    // Looked at before opening: opening a device can already do something, and a pipe would
    // wait for a writer for ever.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        Fail(error, "Невозможно открыть файл " + text::ShownPath(path), errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        Fail(error, "Невозможно прочитать файл " + text::ShownPath(path),
             NotRegularReason(st.st_mode));
        return -1;
    }
    // Without waiting, in case something else has taken the name's place in the meantime.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(error, "Невозможно открыть файл " + text::ShownPath(path), errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        Fail(error, "Невозможно прочитать файл " + text::ShownPath(path), e);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(error, "Невозможно прочитать файл " + text::ShownPath(path),
             NotRegularReason(st.st_mode));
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
            Fail(error, "Невозможно прочитать файл " + text::ShownPath(path), e);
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

bool CheckSaveTarget(const std::string& path, FileError* error, const std::string& shown) {
    struct stat st {};
    // Nothing there yet (or a path that cannot be reached: the write itself then says why).
    if (::stat(path.c_str(), &st) != 0) return true;
    const std::string what =
        "Невозможно сохранить файл " + text::ShownPath(shown.empty() ? path : shown);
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

}  // namespace vertanum::config

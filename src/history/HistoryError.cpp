/*
 * Builds the Russian user texts for history faults, and maps errno values and SQLite result codes
 * onto those faults. HistoryError fixes its what() text once, at construction, from the fault and
 * the location, and keeps the technical detail apart for a log. A location that starts with a
 * PostgreSQL URI scheme counts as a server: the server wording is tried first, and the file
 * wording is the fallback. HistoryFaultOfSqlite defers to HistoryFaultOfErrno for open and I/O
 * failures, so the caller passes the errno of the failed call along with the SQLite code.
 */
#include "HistoryError.h"

#include <sqlite3.h>

#include <cerrno>
#include <optional>

namespace kt41::history {

// Only these two scheme prefixes, matched case-sensitively, mark a server; any other location, an
// empty one included, is taken as a file path.
bool IsServerLocation(const std::string& location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

namespace {

// The texts of a history on a server where they differ from a file's.
std::optional<std::string> ServerFaultText(HistoryFault fault, const std::string& location) {
    const std::string server = "«" + location + "»";
    switch (fault) {
    case HistoryFault::NotAStore:
    case HistoryFault::Damaged:
        return "База данных " + server +
               " не является журналом архива этой программы; программа её не изменяет.";
    case HistoryFault::NewerSchema:
        return "Общий журнал " + server +
               " создан более новой версией программы; эта версия его не изменяет.";
    case HistoryFault::OlderSchema:
        return "Общий журнал " + server +
               " записан старой версией программы; просмотр станет возможен после "
               "kt41ctl history --init.";
    case HistoryFault::NoStore:
        return "В базе данных " + server +
               " ещё нет общего журнала: его создаёт kt41ctl history --init или первое "
               "сохранение архива.";
    case HistoryFault::BadValue:
        return "В общем журнале " + server +
               " есть значения, которых программа не записывает; программа его не изменяет.";
    case HistoryFault::Changed:
        return "Общий журнал " + server + " изменён в обход программы.";
    case HistoryFault::NoPermission:
        return "Пользователю сервера не хватает прав на общий журнал " + server + ".";
    case HistoryFault::NoSpace:
        return "На сервере общего журнала " + server + " нет места.";
    case HistoryFault::Busy:
        return "Общий журнал " + server + " занят другим соединением; повторите позже.";
    case HistoryFault::IoError:
    case HistoryFault::CannotOpen:
        return "Сервер общего журнала " + server + " сообщил об ошибке.";
    case HistoryFault::OutOfMemory:
        return "Серверу общего журнала " + server + " не хватает памяти.";
    // ForeignWal, the address, password and connection faults and Other land here: nullopt sends
    // them on to HistoryFaultText's own switch, whose texts for the server-only faults already
    // name the server.
    default:
        return std::nullopt;
    }
}

} // namespace

// The server texts are tried first; a fault they do not cover falls through to the switch below,
// where `file` quotes the location in «» for server texts as well.
std::string HistoryFaultText(HistoryFault fault, const std::string& path) {
    const std::string file = "«" + path + "»";
    if (IsServerLocation(path)) {
        if (std::optional<std::string> text = ServerFaultText(fault, path)) {
            return *text;
        }
    }
    switch (fault) {
    case HistoryFault::NotAStore:
        return "Файл " + file +
               " не является журналом архива этой программы; программа его не "
               "изменяет.";
    case HistoryFault::Damaged:
        return "Журнал архива " + file + " повреждён; программа его не изменяет.";
    case HistoryFault::NewerSchema:
        return "Журнал архива " + file +
               " создан более новой версией программы; эта версия его не изменяет.";
    case HistoryFault::OlderSchema:
        return "Журнал архива " + file +
               " записан старой версией программы; просмотр станет возможен после первого "
               "сохранения архива в него.";
    case HistoryFault::NoStore:
        return "Журнала архива " + file + " нет: архив в него ещё не читали.";
    case HistoryFault::ForeignWal:
        return "Файл «" + path + "-wal» рядом с журналом архива " + file +
               " относится не к нему (например, к более новой копии журнала); программа не "
               "изменяет ни журнал, ни этот файл.";
    case HistoryFault::BadValue:
        return "В журнале архива " + file +
               " есть значения, которых программа не записывает; программа его не изменяет.";
    case HistoryFault::Changed:
        return "Журнал архива " + file + " изменён в обход программы.";
    case HistoryFault::NoPermission:
        return "Нет прав на запись в журнал архива " + file + " или в его папку.";
    case HistoryFault::NoSpace:
        return "Нет места на диске для журнала архива " + file + ".";
    case HistoryFault::Busy:
        return "Журнал архива " + file + " занят другой программой.";
    case HistoryFault::IoError:
        return "Ошибка чтения или записи журнала архива " + file + ".";
    case HistoryFault::CannotOpen:
        return "Журнал архива " + file +
               " не удаётся открыть (нет такой папки, или это папка, а "
               "не файл).";
    case HistoryFault::OutOfMemory:
        return "Не хватает памяти для работы с журналом архива " + file + ".";
    case HistoryFault::BadAddress:
        return "Адрес сервера " + file +
               " записан с ошибкой; нужен вид postgresql://пользователь@сервер:порт/база.";
    case HistoryFault::PasswordInAddress:
        return "Пароль в адресе сервера общего журнала не указывается: его берут из файла "
               "~/.pgpass (или PGPASSFILE, PGSERVICE).";
    case HistoryFault::Unreachable:
        return "Сервер общего журнала " + file +
               " недоступен: нет соединения (сервер не запущен, неверный адрес или порт, или "
               "нет сети).";
    case HistoryFault::NoPassword:
        return "Сервер общего журнала " + file +
               " требует пароль, а его нет в файле ~/.pgpass (или PGPASSFILE).";
    case HistoryFault::WrongPassword:
        return "Сервер общего журнала " + file +
               " не принял имя пользователя или пароль (пароль берётся из файла ~/.pgpass).";
    case HistoryFault::NoDatabase:
        return "На сервере общего журнала нет базы данных, названной в адресе " + file + ".";
    case HistoryFault::ConnectionLost:
        return "Соединение с сервером общего журнала " + file + " прервано.";
    // Other, and any value that matches no case, leaves the switch for the generic texts below.
    case HistoryFault::Other:
        break;
    }
    // A server location gets the same text ServerFaultText gives for IoError and CannotOpen; a
    // file gets the internal-error text.
    if (IsServerLocation(path)) {
        return "Сервер общего журнала " + file + " сообщил об ошибке.";
    }
    return "Внутренняя ошибка при работе с журналом архива " + file + ".";
}

// what() is fixed here from fault and path and never changes afterwards; path and detail are kept
// for Path() and Detail(), the detail moved in.
HistoryError::HistoryError(HistoryFault fault, const std::string& path, std::string detail)
    : std::runtime_error(HistoryFaultText(fault, path)), fault_(fault), path_(path),
      detail_(std::move(detail)) {}

// Write refusals, a read-only file system included, count as NoPermission and a quota as NoSpace;
// failures resolving the path (a missing component, a non-directory in it, a directory given, too
// long a name, a symlink loop) count as CannotOpen. Any other value, 0 included, gives Other,
// which lets HistoryFaultOfSqlite fall back on its own code.
HistoryFault HistoryFaultOfErrno(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return HistoryFault::NoPermission;
    case ENOSPC:
    case EDQUOT:
        return HistoryFault::NoSpace;
    case EIO:
        return HistoryFault::IoError;
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return HistoryFault::CannotOpen;
    case ENOMEM:
        return HistoryFault::OutOfMemory;
    default:
        return HistoryFault::Other;
    }
}

HistoryFault HistoryFaultOfSqlite(int resultCode, int systemErrno) {
    // Masking with 0xff keeps the primary result code, so an extended code such as
    // SQLITE_IOERR_READ is handled as SQLITE_IOERR and SQLITE_CANTOPEN_ISDIR as SQLITE_CANTOPEN.
    switch (resultCode & 0xff) {
    // Corrupt, format and range errors all count as Damaged; NOTADB alone counts as NotAStore.
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
        return HistoryFault::Damaged;
    case SQLITE_NOTADB:
        return HistoryFault::NotAStore;
    case SQLITE_FULL:
        return HistoryFault::NoSpace;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return HistoryFault::NoPermission;
    // Busy, locked and locking-protocol failures all become Busy: the store is held by another
    // connection or program.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
        return HistoryFault::Busy;
    case SQLITE_NOMEM:
        return HistoryFault::OutOfMemory;
    case SQLITE_SCHEMA:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_ERROR:
        // The schema is checked to be the program's own when the store is
        // opened; a statement of the program that fails on it now meets a
        // file changed since.
        return HistoryFault::Changed;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_NOLFS: {
        // The errno decides first: SQLITE_CANTOPEN with EACCES becomes NoPermission, and
        // SQLITE_IOERR with ENOSPC becomes NoSpace.
        const HistoryFault fault = HistoryFaultOfErrno(systemErrno);
        if (fault != HistoryFault::Other) {
            return fault;
        }
        // When errno tells nothing (Other, for instance errno 0), CANTOPEN becomes CannotOpen, and
        // IOERR and NOLFS become IoError.
        return (resultCode & 0xff) == SQLITE_CANTOPEN ? HistoryFault::CannotOpen
                                                      : HistoryFault::IoError;
    }
    // The remaining codes, SQLITE_OK and SQLITE_DONE among them, give Other.
    default:
        return HistoryFault::Other;
    }
}

} // namespace kt41::history

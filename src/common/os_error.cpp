/*
 * Turns an errno value into a short Russian reason for a message, with one fixed text per known
 * code; codes that mean the same to a user share a text.
 */
#include "common/os_error.h"

#include <cerrno>

namespace ogl {

std::string os_error_text(int err) {
    switch (err) {
        case ENOENT: return "нет такого файла или папки";
        case EACCES:
        case EPERM: return "доступ запрещён";
        case EEXIST: return "файл уже существует";
        case ENOTDIR: return "часть пути — не папка";
        case EISDIR: return "это папка, а не файл";
        case ENOSPC: return "нет места на диске";
        case EDQUOT: return "превышена квота диска";
        case EROFS: return "диск только для чтения";
        case EBUSY: return "файл занят";
        case ENAMETOOLONG: return "слишком длинное имя";
        case EMFILE:
        case ENFILE: return "открыто слишком много файлов";
        case ENOMEM: return "не хватает памяти";
        case EIO: return "ошибка ввода-вывода";
        case EXDEV: return "файл и папка на разных дисках";
        case ELOOP: return "слишком много символических ссылок";
        case EINVAL: return "недопустимый аргумент";
        // Zero carries no reason, so it gets the unknown-reason text rather than a number.
        case 0: return "неизвестная причина";
        // Any other value keeps its number, e.g. 99 gives "системная ошибка 99".
        default: return "системная ошибка " + std::to_string(err);
    }
}

}  // namespace ogl

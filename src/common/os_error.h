// The operating system's reason for a failed file operation, as a Russian
// Windows-1251 text for a message (strerror speaks English).
#pragma once

#include <string>
#include <system_error>

namespace ogl {

// The reason behind errno value `err`: "нет такого файла или папки",
// "доступ запрещён", ...; an unknown value gives "системная ошибка N".
std::string os_error_text(int err);
inline std::string os_error_text(const std::error_code& ec) { return os_error_text(ec.value()); }

}  // namespace ogl

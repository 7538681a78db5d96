#pragma once
// A settings key declared once: its name, the field of a settings struct that holds it and, for
// numbers, the range a loaded value is held in, so that one table drives both the load and the
// save of a section and a hand-edited file cannot push a value where the code cannot take it.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/ini_file.h"

template <class T>
struct TIniKey {
  const char* name;
  std::variant<int T::*, bool T::*, std::string T::*, std::uint32_t T::*> field;
  int min = INT_MIN;  // numbers outside min..max are loaded as the nearer end
  int max = INT_MAX;
};

// Reads one key into `target`; a missing or unreadable value gives the field of `defaults`.
template <class T>
void ReadIniKey(const TIniFile& ini, const std::string& section, const TIniKey<T>& key, T& target,
                const T& defaults) {
  std::visit(
      [&](auto field) {
        using Field = std::remove_reference_t<decltype(target.*field)>;
        if constexpr (std::is_same_v<Field, int>)
          target.*field =
              std::clamp(ini.ReadInteger(section, key.name, defaults.*field), key.min, key.max);
        else if constexpr (std::is_same_v<Field, std::uint32_t>)
          target.*field = static_cast<std::uint32_t>(
              std::clamp(ini.ReadInteger(section, key.name, static_cast<int>(defaults.*field)),
                         key.min, key.max));
        else if constexpr (std::is_same_v<Field, bool>)
          target.*field = ini.ReadBool(section, key.name, defaults.*field);
        else
          target.*field = ini.ReadString(section, key.name, defaults.*field);
      },
      key.field);
}

template <class T>
void WriteIniKey(TIniFile& ini, const std::string& section, const TIniKey<T>& key,
                 const T& source) {
  std::visit(
      [&](auto field) {
        using Field = std::remove_cvref_t<decltype(source.*field)>;
        if constexpr (std::is_same_v<Field, int>)
          ini.WriteInteger(section, key.name, source.*field);
        else if constexpr (std::is_same_v<Field, std::uint32_t>)
          ini.WriteInteger(section, key.name, static_cast<int>(source.*field));
        else if constexpr (std::is_same_v<Field, bool>)
          ini.WriteBool(section, key.name, source.*field);
        else
          ini.WriteString(section, key.name, source.*field);
      },
      key.field);
}

// The entry of `keys` with exactly this name, or nullptr.
template <class T>
const TIniKey<T>* FindIniKey(std::span<const TIniKey<T>> keys, const char* name) {
  for (const TIniKey<T>& key : keys)
    if (std::strcmp(key.name, name) == 0) return &key;
  return nullptr;
}

// Why `value` cannot stand under `key` (a number key takes a whole number, within its range when
// it has one), or "" when it can. The loading rules would quietly put a default or the nearer
// end in its place; a value typed by hand is better refused with this reason.
template <class T>
std::string IniValueProblem(const TIniKey<T>& key, const std::string& value) {
  return std::visit(
      [&](auto field) -> std::string {
        using Field = std::remove_cvref_t<decltype(std::declval<T>().*field)>;
        if constexpr (std::is_same_v<Field, std::string>) {
          return {};
        } else {
          int number = 0;
          if (!TIniFile::ParseInteger(value, number)) return "not a whole number";
          if (number < key.min || number > key.max)
            return "not in " + std::to_string(key.min) + ".." + std::to_string(key.max);
          return {};
        }
      },
      key.field);
}

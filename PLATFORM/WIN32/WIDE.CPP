// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// UTF-8 and UTF-16: the conversions at the edge of the system.
#include "WIDE.H"

#include <windows.h>

#include "PLATFORM/SYSTABLE.H"

std::wstring Widen(const std::string &Utf8) {
  if (Utf8.empty()) return std::wstring();
  int N = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
  std::wstring Wide(static_cast<std::size_t>(N), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), &Wide[0], N);
  return Wide;
}

std::string Narrow(const std::wstring &Wide) {
  if (Wide.empty()) return std::string();
  int N = WideCharToMultiByte(CP_UTF8, 0, Wide.data(), static_cast<int>(Wide.size()), nullptr, 0, nullptr, nullptr);
  std::string Utf8(static_cast<std::size_t>(N), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Wide.data(), static_cast<int>(Wide.size()), &Utf8[0], N, nullptr, nullptr);
  return Utf8;
}

std::wstring LongPath(const std::string &Utf8) {
  std::wstring Wide = Widen(Utf8);
  for (wchar_t &C : Wide)
    if (C == L'/') C = L'\\';
  if (Wide.compare(0, 4, L"\\\\?\\") == 0) return Wide;
  DWORD N = SysGetFullPathNameW(Wide.c_str(), static_cast<DWORD>(0), static_cast<LPWSTR>(nullptr), static_cast<LPWSTR *>(nullptr));
  if (N == 0) return Wide;
  std::wstring Full(N, L'\0');
  N = SysGetFullPathNameW(Wide.c_str(), N, &Full[0], static_cast<LPWSTR *>(nullptr));
  Full.resize(N);
  if (Full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + Full.substr(2);
  return L"\\\\?\\" + Full;
}

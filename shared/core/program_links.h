#pragma once
// The addresses both programs open: the web site (menu "&Web site" and the about box), the mail
// address of the about box and each program's online help (passed through Localize, so a language
// file may point to a page in its language).
inline constexpr char kWebSite[] = "https://dotweave.org/";
inline constexpr char kMailAddress[] = "info@dotweave.org";
inline constexpr char kDotweaveOnlineHelp[] = "https://dotweave.org/help/dotweave/";
inline constexpr char kMaskwrightOnlineHelp[] = "https://dotweave.org/help/maskwright/";

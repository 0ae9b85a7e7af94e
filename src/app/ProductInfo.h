#pragma once

// The program's own facts shown by the about box and the command-line help. The project has
// no site yet, so its addresses lie under a domain reserved for documentation.
namespace ProductInfo {
inline constexpr const char* ProductName = "Ostrel Transcoder";
inline constexpr const char* WebHost = "korvex.example.org";
inline constexpr const char* WebSiteUrl = "https://korvex.example.org/";
inline constexpr const char* ForumUrl = "https://korvex.example.org/forum/";
inline constexpr const char* DonationsUrl = "https://korvex.example.org/donate/";
inline constexpr const char* RightsHolderCyrillic = "Острел Софтвер";
inline constexpr const char* RightsHolderLatin = "Ostrel Software";
} // namespace ProductInfo

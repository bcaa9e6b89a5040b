#pragma once

#include <QString>

// The web pages the program opens in the desktop's browser, all in one place.
namespace weblinks {
// The maker's home page (Help, "Visit").
inline const QString HomePage = QStringLiteral("https://www.kestrova.example/");
// The maker's page of special web links (the Web Links button and every item of its menu but one).
inline const QString SpecialLinksPage = QStringLiteral("https://www.kestrova.example/links/");
// The maker's free-documents locator ("Print Free Documents Locator").
inline const QString DocumentsLocatorPage = QStringLiteral("https://www.kestrova.example/links/documents/");
// Where to get a PDF reader for the how-to documents (Help, "Download Adobe PDF Reader").
inline const QString PdfReaderDownloadPage = QStringLiteral("https://www.kestrova.example/pdf-reader/");
// How the Help menu names the maker's site.
inline const QString SiteName = QStringLiteral("www.kestrova.example");
} // namespace weblinks

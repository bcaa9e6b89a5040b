#pragma once

#include <QString>

namespace platform {

// Characters that do not show as themselves: control characters (tabs and line breaks among them),
// invisible formatting characters such as the text-direction overrides and marks and the
// zero-width characters ("\u202eabc" reads "cba"), line and paragraph separators, and half of a
// surrogate pair standing alone. A text holding one can read differently on screen or on paper
// from what is stored, so entry boxes keep them out.
bool IsHiddenCharacter(char32_t c);
// True when the text holds a hidden character.
bool HasHiddenCharacters(const QString& text);

// How a text is cleaned for an entry box.
enum class TextLines {
    One,  // a one-line box: tabs and line breaks become blanks, other hidden characters go
    Many, // a multi-line note: tabs stay and line breaks stay as line feeds, other hidden characters go
    Name, // a file's name: tabs stay as typed (a file name may hold them), line breaks become blanks,
          // other hidden characters go
};
// The text with its hidden characters removed, as a box of that kind takes it.
QString WithoutHiddenCharacters(const QString& text, TextLines lines);

} // namespace platform

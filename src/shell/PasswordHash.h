#pragma once

#include <QString>

// User passwords are kept as Argon2id hashes (libsodium's crypto_pwhash_str with the interactive
// limits); the clear text never reaches the database.

// A new hash of `password` (a fresh salt each time). Raises ProgramError when the hash cannot be
// made (out of memory).
QString HashPassword(const QString& password);
// True when `password` is the one `hash` was made from. A text that is no hash never matches.
bool VerifyPassword(const QString& hash, const QString& password);

// How many password checks this process has made, and how many of them on the window's thread
// (the log-in keeps them off it: a check takes a tenth of a second or more, on purpose).
struct PasswordCheckCount {
    int total = 0;
    int onWindowThread = 0;
    int ended = 0; // checks that have ended; fewer than `total` while one runs
};
PasswordCheckCount PasswordChecksMade();

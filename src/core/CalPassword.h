// The calibration password check. The setting ([PARA] CALPASSWORD) holds an
// Argon2id string as printed by scales-passwd; a setting that is not one is a
// password kept in plain text by an older station and is compared as it is.
#pragma once

#include <QString>

// True when the setting is an Argon2id string ("$argon2id$...").
bool IsPasswordDigest(const QString& setting);

// Exact match of the typed text against the setting; an empty setting
// matches nothing. Verifying a digest takes about 0.1 s and 64 MiB.
bool CalPasswordMatches(const QString& setting, const QString& typed);

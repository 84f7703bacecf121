// Texts for the operator named by the std-only layers: the built-in text is
// its own id, looked up by the Qt side in a translation context.
#pragma once

// Marks a built-in text for lupdate, which reads it as QT_TRANSLATE_NOOP
// (lang/CMakeLists.txt passes the alias).
#ifndef SCALES_TR_NOOP
#define SCALES_TR_NOOP(context, text) text
#endif

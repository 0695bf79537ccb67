#pragma once
// MIREFELL_CHECK(condition): an invariant the code relies on, checked where it is relied on. A
// debug build stops at a broken one (Q_ASSERT); a release build logs the file, the line and the
// condition and carries on. It answers whether the condition held, so the caller can step around
// a broken one instead of going on with it:
//     if (!MIREFELL_CHECK(row < rows)) return;

#include <QtGlobal>

namespace mirefell::check {

// Logs a broken invariant (release builds; a debug build has stopped by then).
void reportBroken(const char* condition, const char* file, int line);
// Whether the caller runs on the application's GUI thread (true before the application object
// exists: nothing else runs then).
bool isGuiThread();

} // namespace mirefell::check

#if !defined(QT_NO_DEBUG) || defined(QT_FORCE_ASSERTS)
#define MIREFELL_CHECK(condition) \
    (Q_LIKELY(condition) ? true : (qt_assert(#condition, __FILE__, __LINE__), false))
#else
#define MIREFELL_CHECK(condition) \
    (Q_LIKELY(condition) ? true : (::mirefell::check::reportBroken(#condition, __FILE__, __LINE__), false))
#endif

// For the objects confined to the GUI thread.
#define MIREFELL_CHECK_GUI_THREAD() MIREFELL_CHECK(::mirefell::check::isGuiThread())

/*
 * Keeps a set of small vector symbols as SVG text compiled into the program and hands them out by
 * name as complete SVG documents. An entry stores just the inner drawing; the enclosing svg
 * element is added when a symbol is requested. The three public functions read one shared table,
 * which is built on first use and not changed afterwards, so they need no setup and no particular
 * order of calls. A new symbol therefore takes one new entry, and lookup, membership test and name
 * list all pick it up. An unknown name yields an empty byte array, not a substitute drawing.
 */
#include "theme/SymbolGlyphs.h"

#include <QHash>

namespace mirefell {

namespace {

// Outline strokes share one look: 2 units wide on a 24-unit grid, round ends and joins.
#define OUTLINE "<g fill=\"none\" stroke=\"#000\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
// Closes the group opened by OUTLINE or FILLED. The macros are plain string literals that the
// compiler joins with their neighbours, so an entry can chain several groups, as "sun" does with a
// filled disc followed by outlined rays. Each opening needs its own END: the compiler sees only
// text, and an unbalanced group would surface as malformed SVG when the symbol is parsed. An
// element that carries its own stroke attributes may stand outside a group, as the bar of
// "eye-slash" does.
#define END "</g>"
// Under the even-odd rule a point is painted when an odd number of contours surround it. In "chip"
// the body runs from 6 to 18 and an inner square from 9 to 15: the point 7,7 lies in one contour
// and is painted, while 12,12 lies in two and stays empty. This works within a single path element
// only. A hole has to be a further contour of the same path, since a separate element paints on
// top instead of cutting. For the same reason, contours that overlap inside one path erase each
// other where they cross.
#define FILLED "<g fill=\"#000\" fill-rule=\"evenodd\">"

// Glyphs for the symbols the desktop icon theme has no single-colour icon for (nature,
// creatures, eras and the like). Each is drawn on a 24 × 24 grid in one colour; holes are
// cut with the even-odd rule, so tinting keeps every detail.
const QHash<QString, const char*>& glyphs()
{
    // Built once, on the first call. The values point to string literals, which live as long as
    // the program, so nothing is copied or freed. Names are unique: if one were listed twice, the
    // later drawing would replace the earlier without notice. Adjacent literals join with nothing
    // between them, so a path split over two lines needs its separator at the seam. In "leaf" the
    // first piece ends in ".7" and a space; without that space it would run into the following "7"
    // and read as .77, shifting every later coordinate.
    static const QHash<QString, const char*> table = {
        {QStringLiteral("moon"), FILLED "<path d=\"M14 2.5A9.5 9.5 0 1 0 21.5 16 8 8 0 0 1 14 2.5z\"/>" END},
        {QStringLiteral("moon-stars"),
         FILLED "<path d=\"M11 4A8.5 8.5 0 1 0 19.5 16.5 7 7 0 0 1 11 4z\"/>"
                "<path d=\"M18 2l.9 2.1L21 5l-2.1.9L18 8l-.9-2.1L15 5l2.1-.9z\"/>"
                "<path d=\"M21 9.5l.5 1.2 1.2.5-1.2.5-.5 1.2-.5-1.2-1.2-.5 1.2-.5z\"/>" END},
        {QStringLiteral("star"), FILLED "<path d=\"M12 2l2.9 6.6 7.1.6-5.4 4.7 1.6 7.1L12 17.3 5.8 21l1.6-7.1L2 9.2l7.1-.6z\"/>" END},
        {QStringLiteral("sparkles"),
         FILLED "<path d=\"M10 3l1.8 5.2L17 10l-5.2 1.8L10 17l-1.8-5.2L3 10l5.2-1.8z\"/>"
                "<path d=\"M18.5 13l.9 2.6 2.6.9-2.6.9-.9 2.6-.9-2.6-2.6-.9 2.6-.9z\"/>"
                "<path d=\"M18 2l.7 1.8 1.8.7-1.8.7L18 7l-.7-1.8-1.8-.7 1.8-.7z\"/>" END},
        {QStringLiteral("leaf"),
         FILLED "<path d=\"M20.5 3.5C9 3.5 4 8.5 4 15.5c0 1.3.2 2.5.6 3.6L3 20.7l1.3 1.3 1.7-1.7c1.2.5 2.5.7 3.8.7 "
                "7 0 10.7-6 10.7-17.5zM7.5 17.9l7.8-7.8-1.4-1.4-7.8 7.8c.3.5.8 1 1.4 1.4z\"/>" END},
        {QStringLiteral("leaf-cycle"),
         OUTLINE "<path d=\"M19 4C10 4 6 8 6 14c0 1 .2 2 .5 3\"/><path d=\"M19 4c0 8-3.5 12-9.5 12-1 0-2-.2-3-.5\"/>"
                 "<path d=\"M6.5 17L13 10.5\"/><path d=\"M3 12a9 9 0 0 0 9 9\"/><path d=\"M3 16v-4h4\"/>" END},
        {QStringLiteral("flame"),
         FILLED "<path d=\"M12 2c1 4 6 6.5 6 12a6 6 0 0 1-12 0c0-3 1.5-5 3-6.5 0 2 1 3.5 2.5 4C12 8 10.5 5 12 2z"
                "M12 21a3 3 0 0 0 3-3c0-2-1.5-3-2.5-5-1 1.5-3.5 3-3.5 5a3 3 0 0 0 3 3z\"/>" END},
        {QStringLiteral("drop"), FILLED "<path d=\"M12 2.5S5 10.5 5 15a7 7 0 0 0 14 0c0-4.5-7-12.5-7-12.5z"
                                        "M9.2 14.5a1 1 0 0 0-2 .5 5 5 0 0 0 3.3 4.7 1 1 0 1 0 .7-1.9A3 3 0 0 1 9.2 14.5z\"/>" END},
        {QStringLiteral("bolt"), FILLED "<path d=\"M13.5 1.5L4 13.5h6.5L9 22.5l10-12.5h-6.5z\"/>" END},
        {QStringLiteral("bolt-horizontal"), FILLED "<path d=\"M1.5 10.5L13.5 20v-6.5l9 1.5L10 5v6.5z\"/>" END},
        {QStringLiteral("heart-text-square"),
         FILLED "<path d=\"M6 2.5h12A3.5 3.5 0 0 1 21.5 6v12a3.5 3.5 0 0 1-3.5 3.5H6A3.5 3.5 0 0 1 2.5 18V6A3.5 3.5 0 0 1 6 2.5z"
                "M12 12.6s-4-2.4-4-5.2a2.2 2.2 0 0 1 4-1.3 2.2 2.2 0 0 1 4 1.3c0 2.8-4 5.2-4 5.2z"
                "M6.5 14.8h11v1.7h-11zM6.5 17.8h7.5v1.7h-7.5z\"/>" END},
        {QStringLiteral("heart"), FILLED "<path d=\"M12 21s-9-5.6-9-12a5 5 0 0 1 9-3 5 5 0 0 1 9 3c0 6.4-9 12-9 12z\"/>" END},
        {QStringLiteral("crown"),
         FILLED "<path d=\"M2.5 7l5 4.5L12 4l4.5 7.5 5-4.5-2 11h-15zM4.5 20h15v2h-15z\"/>" END},
        // A speech bubble, drawn open and filled: the shown and hidden states of a chat.
        {QStringLiteral("message"), OUTLINE "<path d=\"M12 3.5c-5 0-9 3.3-9 7.5 0 2.2 1.1 4.1 2.9 5.5L5 20.5l4.4-2.2c.8.2 1.7.3 2.6.3 5 0 9-3.3 9-7.6S17 3.5 12 3.5z\"/>" END},
        {QStringLiteral("message-fill"), FILLED "<path d=\"M12 3.5c-5 0-9 3.3-9 7.5 0 2.2 1.1 4.1 2.9 5.5L5 20.5l4.4-2.2c.8.2 1.7.3 2.6.3 5 0 9-3.3 9-7.6S17 3.5 12 3.5z\"/>" END},
        {QStringLiteral("shield"), FILLED "<path d=\"M12 2l8.5 3v6.5c0 5.5-3.6 9.3-8.5 10.5-4.9-1.2-8.5-5-8.5-10.5V5z\"/>" END},
        {QStringLiteral("shield-half"),
         FILLED "<path d=\"M12 2l8.5 3v6.5c0 5.5-3.6 9.3-8.5 10.5-4.9-1.2-8.5-5-8.5-10.5V5zM13 4.8v15.1c3.5-1.2 5.5-4.3 "
                "5.5-8.4V6.4z\"/>" END},
        {QStringLiteral("eye"),
         FILLED "<path d=\"M12 5C6.5 5 2.7 9 1.5 12c1.2 3 5 7 10.5 7s9.3-4 10.5-7C21.3 9 17.5 5 12 5zm0 2.5a4.5 4.5 0 1 1 "
                "0 9 4.5 4.5 0 0 1 0-9zm0 2.5a2 2 0 1 0 0 4 2 2 0 0 0 0-4z\"/>" END},
        // The open eye in outline: the lid's curve and the iris, the pupil filled.
        {QStringLiteral("eye-outline"),
         OUTLINE "<path d=\"M1.5 12C3 8.5 7 5.5 12 5.5s9 3 10.5 6.5c-1.5 3.5-5.5 6.5-10.5 6.5S3 15.5 1.5 12z\"/>"
                 "<circle cx=\"12\" cy=\"12\" r=\"3.5\"/>" END FILLED "<circle cx=\"12\" cy=\"12\" r=\"1.3\"/>" END},
        {QStringLiteral("eye-slash"),
         FILLED "<path d=\"M12 5C6.5 5 2.7 9 1.5 12c1.2 3 5 7 10.5 7s9.3-4 10.5-7C21.3 9 17.5 5 12 5zm0 2.5a4.5 4.5 0 1 1 "
                "0 9 4.5 4.5 0 0 1 0-9z\"/>" END
         "<path d=\"M3 3l18 18\" stroke=\"#000\" stroke-width=\"4.5\" stroke-linecap=\"round\" fill=\"none\"/>"},
        {QStringLiteral("bird"),
         FILLED "<path d=\"M2 9.5c3-.5 5.5.5 7.5 2.5C11 7 14.5 4 19 4c1 0 2 .5 2.5 1.5L23 6l-1.5.8C21 12 17 18 9 18H4l3-3"
                "C4.5 14 3 12 2 9.5zM18.5 6.2a.9.9 0 1 0 0 1.8.9.9 0 0 0 0-1.8z\"/>" END},
        {QStringLiteral("fish"),
         FILLED "<path d=\"M13 5.5c-4.5 0-7.5 3.5-8.5 6.5 1 3 4 6.5 8.5 6.5s8-3.2 9.5-6.5C21 8.7 17.5 5.5 13 5.5zM17 "
                "9.6a1.2 1.2 0 1 0 0 2.4 1.2 1.2 0 0 0 0-2.4zM1 6.5l4.5 5.5L1 17.5z\"/>" END},
        {QStringLiteral("lizard"),
         OUTLINE "<path d=\"M17 4.5c2 0 3 1.2 3 2.5s-1.3 2-3 2.5c-3 1-4 3-3 5.5s-1 5-4.5 5H4\"/>"
                 "<path d=\"M16 10l2.5 2.5M13.5 8.5L11 6M14 15.5h3M11 18l-1.5 2.5\"/>" END
         FILLED "<circle cx=\"18\" cy=\"6.3\" r=\"1\"/>" END},
        {QStringLiteral("paw"),
         FILLED "<ellipse cx=\"6\" cy=\"10\" rx=\"2\" ry=\"2.6\"/><ellipse cx=\"10\" cy=\"5.5\" rx=\"2\" ry=\"2.6\"/>"
                "<ellipse cx=\"14\" cy=\"5.5\" rx=\"2\" ry=\"2.6\"/><ellipse cx=\"18\" cy=\"10\" rx=\"2\" ry=\"2.6\"/>"
                "<path d=\"M12 11c-3 0-6.5 4.5-6.5 7.5 0 2 1.5 3 3 3 1.5 0 2-1 3.5-1s2 1 3.5 1c1.5 0 3-1 3-3 0-3-3.5-7.5-6.5-7.5z\"/>" END},
        {QStringLiteral("ant"),
         FILLED "<circle cx=\"12\" cy=\"5\" r=\"2.5\"/><ellipse cx=\"12\" cy=\"11\" rx=\"2.2\" ry=\"3\"/>"
                "<ellipse cx=\"12\" cy=\"18.5\" rx=\"3.3\" ry=\"4\"/>" END
         OUTLINE "<path d=\"M10 3L8 1M14 3l2-2M10 10l-5-2M14 10l5-2M10 12.5l-5 2.5M14 12.5l5 2.5M9.5 17l-4 3M14.5 17l4 3\"/>" END},
        {QStringLiteral("tree"),
         FILLED "<path d=\"M12 1.5l6 8h-2.5l4 6h-6.5v3h-2v-3H4.5l4-6H6z\"/><path d=\"M11 19h2v3.5h-2z\"/>" END},
        {QStringLiteral("mountain"), FILLED "<path d=\"M8.5 5l7.5 15H1zM15.5 9l7.5 11h-5.3l-4.6-9.2z\"/>" END},
        {QStringLiteral("waves"),
         OUTLINE "<path d=\"M2 7c2.5-2 5-2 7.5 0s5 2 7.5 0 4-1.5 5 0\"/><path d=\"M2 12c2.5-2 5-2 7.5 0s5 2 7.5 0 4-1.5 5 0\"/>"
                 "<path d=\"M2 17c2.5-2 5-2 7.5 0s5 2 7.5 0 4-1.5 5 0\"/>" END},
        {QStringLiteral("wind"),
         OUTLINE "<path d=\"M3 8h10a3 3 0 1 0-3-3\"/><path d=\"M3 12h15a3 3 0 1 1-3 3\"/><path d=\"M3 16h7\"/>" END},
        {QStringLiteral("lightbulb"),
         OUTLINE "<path d=\"M9 18h6M10 21.5h4\"/><path d=\"M8.5 15c-1.8-1.3-3-3.3-3-5.5a6.5 6.5 0 0 1 13 0c0 2.2-1.2 4.2-3 5.5"
                 "v.5h-7z\"/>" END},
        {QStringLiteral("lightbulb-fill"),
         FILLED "<path d=\"M12 2.5a7 7 0 0 0-4 12.7V17h8v-1.8a7 7 0 0 0-4-12.7zM8.5 18.5h7V20h-7zM10 21h4v1.5h-4z\"/>" END},
        {QStringLiteral("buildings"),
         FILLED "<path d=\"M3 3.5h10v18H3zM5.5 6v2h2V6zm3 0v2h2V6zm-3 4v2h2v-2zm3 0v2h2v-2zm-3 4v2h2v-2zm3 0v2h2v-2z\"/>"
                "<path d=\"M14.5 9.5H21v12h-6.5zm2 3v2h2.5v-2zm0 4v2h2.5v-2z\"/>" END},
        {QStringLiteral("building"),
         FILLED "<path d=\"M5 2.5h14v19h-5v-4h-4v4H5zM8 5.5v2h2v-2zm6 0v2h2v-2zM8 9.5v2h2v-2zm6 0v2h2v-2zM8 13.5v2h2v-2zm6 "
                "0v2h2v-2z\"/>" END},
        {QStringLiteral("city"),
         FILLED "<path d=\"M12 1a11 11 0 1 1 0 22 11 11 0 0 1 0-22zM7 8v10h4V8zm1.2 2h1.6v1.5H8.2zm0 3h1.6v1.5H8.2zM12.5 "
                "11v7H17v-7zm1.2 2h2.1v1.5h-2.1z\"/>" END},
        {QStringLiteral("lodge"),
         FILLED "<path d=\"M12 2.5L1.5 11l1.3 1.6L4.5 11.2V21.5h15V11.2l1.7 1.4 1.3-1.6zM10 15h4v6.5h-4z\"/>" END},
        {QStringLiteral("scroll"),
         OUTLINE "<path d=\"M8 3h11a2.5 2.5 0 0 1 0 5h-2\"/><path d=\"M17 5.5V18a3 3 0 0 1-3 3H5a3 3 0 0 0 3-3V5.5A2.5 2.5 0 0 0 "
                 "5.5 3 2.5 2.5 0 0 0 3 5.5V8h5\"/><path d=\"M10.5 10h3.5M10.5 14h3.5\"/>" END},
        {QStringLiteral("hammer"),
         FILLED "<path d=\"M3 6.5L8.5 1l5 2.5-1.5 1.5 2.5 2.5-3 3-2.5-2.5-1.5 1.5zM12.5 12.5l3-3L22.5 18a2.1 2.1 0 0 1-3 3z\"/>" END},
        {QStringLiteral("wrench"),
         FILLED "<path d=\"M14.5 2a6 6 0 0 0-5.6 8.2L2.5 16.6a2.4 2.4 0 0 0 3.4 3.4l6.4-6.4A6 6 0 0 0 20.5 8l-3.3 3.3-3.5-1-1-3.5"
                "L16 3.5a6 6 0 0 0-1.5-.2z\"/>" END},
        {QStringLiteral("gear"),
         FILLED "<path d=\"M10.3 1.5h3.4l.6 2.8 1.6.7 2.4-1.6 2.4 2.4-1.6 2.4.7 1.6 2.7.6v3.4l-2.7.6-.7 1.6 1.6 2.4-2.4 "
                "2.4-2.4-1.6-1.6.7-.6 2.7h-3.4l-.6-2.7-1.6-.7-2.4 1.6-2.4-2.4 1.6-2.4-.7-1.6-2.7-.6v-3.4l2.7-.6.7-1.6-1.6-2.4 "
                "2.4-2.4 2.4 1.6 1.6-.7zM12 8.2a3.8 3.8 0 1 0 0 7.6 3.8 3.8 0 0 0 0-7.6z\"/>" END},
        {QStringLiteral("gears"),
         FILLED "<path d=\"M7.6 1.5h2.3l.4 1.9 1.1.5 1.6-1.1 1.6 1.6-1.1 1.6.5 1.1 1.9.4v2.3l-1.9.4-.5 1.1 1.1 1.6-1.6 1.6-1.6-1.1-1.1.5"
                "-.4 1.9H7.6l-.4-1.9-1.1-.5-1.6 1.1-1.6-1.6 1.1-1.6-.5-1.1-1.9-.4V7.1l1.9-.4.5-1.1-1.1-1.6 1.6-1.6 1.6 1.1 1.1-.5z"
                "M8.75 5.8a2.5 2.5 0 1 0 0 5 2.5 2.5 0 0 0 0-5z\"/>"
                "<path d=\"M16.4 12.5h1.8l.3 1.5.9.4 1.3-.8 1.3 1.3-.8 1.3.4.9 1.5.3v1.8l-1.5.3-.4.9.8 1.3-1.3 1.3-1.3-.8-.9.4-.3 1.5"
                "h-1.8l-.3-1.5-.9-.4-1.3.8-1.3-1.3.8-1.3-.4-.9-1.5-.3v-1.8l1.5-.3.4-.9-.8-1.3 1.3-1.3 1.3.8.9-.4zM17.3 16.2a1.8 "
                "1.8 0 1 0 0 3.6 1.8 1.8 0 0 0 0-3.6z\"/>" END},
        {QStringLiteral("flask"),
         FILLED "<path d=\"M8.5 2h7v2H14.5v5.2l6 10A2 2 0 0 1 18.8 22H5.2a2 2 0 0 1-1.7-2.8l6-10V4h-1zM8 15l-2.6 4.8h13.2L16 "
                "15z\"/>" END},
        {QStringLiteral("atom"),
         OUTLINE "<ellipse cx=\"12\" cy=\"12\" rx=\"10\" ry=\"4\"/><ellipse cx=\"12\" cy=\"12\" rx=\"10\" ry=\"4\" "
                 "transform=\"rotate(60 12 12)\"/><ellipse cx=\"12\" cy=\"12\" rx=\"10\" ry=\"4\" transform=\"rotate(120 12 12)\"/>" END
         FILLED "<circle cx=\"12\" cy=\"12\" r=\"2\"/>" END},
        {QStringLiteral("chip"),
         FILLED "<path d=\"M6 6h12v12H6zm3 3v6h6V9z\"/>"
                "<path d=\"M8.5 2h1.5v3H8.5zm5.5 0h1.5v3H14zM8.5 19h1.5v3H8.5zm5.5 0h1.5v3H14zM2 8.5h3V10H2zm0 5.5h3v1.5H2zm17-5.5"
                "h3V10h-3zm0 5.5h3v1.5h-3z\"/>" END},
        {QStringLiteral("train"),
         FILLED "<path d=\"M6 2.5h12a2 2 0 0 1 2 2v11a3 3 0 0 1-3 3H7a3 3 0 0 1-3-3v-11a2 2 0 0 1 2-2zM6.5 5v5h11V5zm1.5 "
                "7.5a1.5 1.5 0 1 0 0 3 1.5 1.5 0 0 0 0-3zm8 0a1.5 1.5 0 1 0 0 3 1.5 1.5 0 0 0 0-3z\"/>"
                "<path d=\"M7 19.5h2.5L8 22.5H5.5zm7.5 0H17l1.5 3H16z\"/>" END},
        {QStringLiteral("graduation"),
         FILLED "<path d=\"M12 3L1 8.5 12 14l9-4.5V16h2V8.5z\"/><path d=\"M5.5 12.5v4c0 1.7 3 3.5 6.5 3.5s6.5-1.8 6.5-3.5v-4"
                "L12 15.8z\"/>" END},
        {QStringLiteral("medical-cross"), FILLED "<path d=\"M9 2.5h6v6.5h6.5v6H15v6.5H9V15H2.5V9H9z\"/>" END},
        {QStringLiteral("disc"), FILLED "<circle cx=\"12\" cy=\"12\" r=\"8\"/>" END},
        {QStringLiteral("infinity"),
         OUTLINE "<path d=\"M12 12c-2-3-4-4.5-6-4.5a4.5 4.5 0 0 0 0 9c2 0 4-1.5 6-4.5s4-4.5 6-4.5a4.5 4.5 0 0 1 0 9c-2 "
                 "0-4-1.5-6-4.5z\"/>" END},
        {QStringLiteral("hexagon"), FILLED "<path d=\"M12 1.5l9 5.2v10.6l-9 5.2-9-5.2V6.7z\"/>" END},
        {QStringLiteral("hexagon-grid"),
         OUTLINE "<circle cx=\"12\" cy=\"12\" r=\"10.5\"/>" END
         FILLED "<path d=\"M12 4.5l3 1.7v3.5l-3 1.7-3-1.7V6.2zM7.5 12.3l3 1.7v3.5l-3 1.7-3-1.7V14zm9 0l3 1.7v3.5l-3 1.7-3-1.7"
                "V14z\"/>" END},
        {QStringLiteral("page-landscape"), OUTLINE "<rect x=\"2.5\" y=\"6\" width=\"19\" height=\"12\" rx=\"1.5\"/>" END},
        {QStringLiteral("page-portrait"), OUTLINE "<rect x=\"6\" y=\"2.5\" width=\"12\" height=\"19\" rx=\"1.5\"/>" END},
        {QStringLiteral("three-panels"),
         FILLED "<rect x=\"1.5\" y=\"9\" width=\"6\" height=\"10\" rx=\"1\"/><rect x=\"9\" y=\"5\" width=\"6\" height=\"14\" rx=\"1\"/>"
                "<rect x=\"16.5\" y=\"9\" width=\"6\" height=\"10\" rx=\"1\"/>" END},
        {QStringLiteral("layers"),
         FILLED "<path d=\"M12 2l10 5-10 5L2 7z\"/>" END
         OUTLINE "<path d=\"M2.5 12L12 16.8l9.5-4.8M2.5 16.5L12 21.3l9.5-4.8\"/>" END},
        {QStringLiteral("book"),
         OUTLINE "<path d=\"M12 6.5C10 4.8 7 4 3 4v15c4 0 7 .8 9 2.5 2-1.7 5-2.5 9-2.5V4c-4 0-7 .8-9 2.5zM12 6.5v15\"/>" END},
        {QStringLiteral("book-fill"),
         FILLED "<path d=\"M11 5.7C9 4.4 6.3 3.8 2.5 3.8v15.5c3.8 0 6.5.6 8.5 2zM13 5.7c2-1.3 4.7-1.9 8.5-1.9v15.5c-3.8 0-6.5.6"
                "-8.5 2z\"/>" END},
        {QStringLiteral("book-closed"),
         OUTLINE "<path d=\"M5 20.5V5a2.5 2.5 0 0 1 2.5-2.5H19v15H7.5A2.5 2.5 0 0 0 5 20a1.5 1.5 0 0 0 1.5 1.5H19\"/>" END},
        {QStringLiteral("book-closed-text"),
         FILLED "<path d=\"M7.5 1.5H20v17H7.5a1.5 1.5 0 0 0 0 3H20v1.5H7.5A3 3 0 0 1 4.5 20V4.5a3 3 0 0 1 3-3zM9 5.5v1.5h8"
                "V5.5zm0 3.5v1.5h6V9z\"/>" END},
        {QStringLiteral("doc"),
         FILLED "<path d=\"M5 1.5h9.5l5.5 5.5v15.5H5zm9 1.5v5h5z\"/>" END},
        {QStringLiteral("doc-text"),
         OUTLINE "<path d=\"M14 2H6a1.5 1.5 0 0 0-1.5 1.5v17A1.5 1.5 0 0 0 6 22h12a1.5 1.5 0 0 0 1.5-1.5V7.5z\"/>"
                 "<path d=\"M14 2v5.5h5.5M8.5 12h7M8.5 16h7\"/>" END},
        // A page of text: the outline with its folded corner, a heading and three lines, spaced
        // so the lines stay apart at 16 px.
        {QStringLiteral("doc-richtext"),
         OUTLINE "<path d=\"M14 2H6a1.5 1.5 0 0 0-1.5 1.5v17A1.5 1.5 0 0 0 6 22h12a1.5 1.5 0 0 0 1.5-1.5V7.5z\"/>"
                 "<path d=\"M14 2v5.5h5.5\"/>" END
         "<g fill=\"none\" stroke=\"#000\" stroke-width=\"1.75\" stroke-linecap=\"round\">"
         "<path d=\"M8 7.5h3M8 11.5h8M8 15h8M8 18.5h5\"/>" END},
        {QStringLiteral("doc-text-fill"),
         FILLED "<path d=\"M5 1.5h9.5l5.5 5.5v15.5H5zm9 1.5v5h5zM8 11v1.6h8V11zm0 4v1.6h8V15z\"/>" END},
        {QStringLiteral("film"),
         FILLED "<path d=\"M2.5 3.5h19v17h-19zM4.5 5.5v2h2v-2zm0 4v2h2v-2zm0 4v2h2v-2zm0 4v1h2v-1zm13-12v2h2v-2zm0 4v2h2v-2zm0 "
                "4v2h2v-2zm0 4v1h2v-1zM8 5.5v13h8v-13z\"/>" END},
        {QStringLiteral("command"),
         OUTLINE "<path d=\"M9 9V6a3 3 0 1 0-3 3h12a3 3 0 1 0-3-3v12a3 3 0 1 0 3-3H6a3 3 0 1 0 3 3z\"/>" END},
        {QStringLiteral("bubble"),
         FILLED "<path d=\"M12 3c5.5 0 10 3.6 10 8s-4.5 8-10 8c-1.2 0-2.3-.2-3.4-.5L3 21l1.5-4.4C3 15.1 2 13.1 2 11c0-4.4 4.5-8 "
                "10-8z\"/>" END},
        {QStringLiteral("quote-bubble"),
         FILLED "<path d=\"M12 3c5.5 0 10 3.6 10 8s-4.5 8-10 8c-1.2 0-2.3-.2-3.4-.5L3 21l1.5-4.4C3 15.1 2 13.1 2 11c0-4.4 4.5-8 "
                "10-8zM7.5 9v3.5h1.7c0 1-.6 1.6-1.7 1.8v1.2c2-.2 3.2-1.5 3.2-3.7V9zm5.8 0v3.5H15c0 1-.6 1.6-1.7 1.8v1.2c2-.2 3.2"
                "-1.5 3.2-3.7V9z\"/>" END},
        {QStringLiteral("text-bubble"),
         FILLED "<path d=\"M12 3c5.5 0 10 3.6 10 8s-4.5 8-10 8c-1.2 0-2.3-.2-3.4-.5L3 21l1.5-4.4C3 15.1 2 13.1 2 11c0-4.4 4.5-8 "
                "10-8zM7 8.3v1.6h10V8.3zm0 3.5v1.6h7v-1.6z\"/>" END},
        {QStringLiteral("two-bubbles"),
         OUTLINE "<path d=\"M14.5 9.5c0 3-2.8 5.5-6.3 5.5-.8 0-1.6-.1-2.3-.4L2.5 16l.9-2.8C2.5 12.2 2 10.9 2 9.5 2 6.5 4.8 4 "
                 "8.2 4s6.3 2.5 6.3 5.5z\"/><path d=\"M17.5 8.5c2.6.6 4.5 2.7 4.5 5 0 1.3-.5 2.5-1.4 3.4l.9 2.6-3.2-1.2c-.7.2"
                 "-1.5.3-2.3.3-2.2 0-4.2-1-5.3-2.5\"/>" END},
        {QStringLiteral("two-bubbles-fill"),
         FILLED "<path d=\"M15 9.2c0 3.2-3 5.8-6.6 5.8-.9 0-1.7-.1-2.5-.4L2 16l1-3C2.4 11.9 2 10.6 2 9.2 2 6 5 3.5 8.5 3.5S15 6 "
                "15 9.2z\"/><path d=\"M16.9 8.3c2.9.6 5.1 2.8 5.1 5.4 0 1.3-.5 2.6-1.4 3.5l.9 2.8-3.4-1.3c-.7.2-1.5.3-2.4.3-2.4 "
                "0-4.5-1-5.6-2.6 3.7-.5 6.6-3.1 6.8-6.3z\"/>" END},
        {QStringLiteral("head-profile"),
         FILLED "<path d=\"M11 2C6.6 2 3.5 5.3 3.5 9.5c0 2.5 1 4.4 2.5 5.8V22h8.5v-3h2.5a2 2 0 0 0 2-2v-3l2-.8-2-4C18.8 5 "
                "15.5 2 11 2zm.5 4.5a1.5 1.5 0 0 0-2.6 1A2 2 0 0 0 8.5 11c.3 1 1.2 1.5 2.2 1.5h2a2 2 0 0 0 1.5-3.3 2 2 0 0 0-2.7"
                "-2.7z\"/>" END},
        {QStringLiteral("briefcase"),
         FILLED "<path d=\"M9 3h6a1.5 1.5 0 0 1 1.5 1.5V6H21a1.5 1.5 0 0 1 1.5 1.5V12h-21V7.5A1.5 1.5 0 0 1 3 6h4.5V4.5A1.5 "
                "1.5 0 0 1 9 3zm0 1.5V6h6V4.5zM1.5 13.5H10V15h4v-1.5h8.5V19a1.5 1.5 0 0 1-1.5 1.5H3A1.5 1.5 0 0 1 1.5 19z\"/>" END},
        {QStringLiteral("bag"),
         FILLED "<path d=\"M4 7.5h16l1 14.5H3zM8.5 7.5V6a3.5 3.5 0 0 1 7 0v1.5h-1.8V6a1.7 1.7 0 0 0-3.4 0v1.5z\"/>" END},
        {QStringLiteral("walk"),
         FILLED "<circle cx=\"13.5\" cy=\"3.5\" r=\"2\"/>" END
         OUTLINE "<path d=\"M11.5 8.5L9 18l-3 4M11.5 8.5l3 2.5 3.5 1M11.5 8.5l-3 2-1.5 3.5M10.5 13l3.5 3.5 1 5.5\"/>" END},
        {QStringLiteral("figure"),
         FILLED "<circle cx=\"12\" cy=\"4\" r=\"2.5\"/><path d=\"M8.5 7.5h7a1.5 1.5 0 0 1 1.5 1.5v6h-2v7.5h-2.2V16h-1.6v6.5H9V15H7V9"
                "a1.5 1.5 0 0 1 1.5-1.5z\"/>" END},
        {QStringLiteral("family"),
         FILLED "<circle cx=\"6\" cy=\"4\" r=\"2.2\"/><circle cx=\"18\" cy=\"4\" r=\"2.2\"/><circle cx=\"12\" cy=\"10.5\" r=\"1.8\"/>"
                "<path d=\"M3.5 7.5h5a1.5 1.5 0 0 1 1.5 1.5v4.5H8.5v9H5.5v-9H3.5zM15.5 7.5h5v6h-2v9h-3v-9H14V9a1.5 1.5 0 0 1 "
                "1.5-1.5zM10.5 13.5h3v4h-.7v5h-1.6v-5h-.7z\"/>" END},
        {QStringLiteral("hand"),
         FILLED "<path d=\"M11 2.5a1.5 1.5 0 0 1 1.5 1.5v7h.8V5a1.5 1.5 0 0 1 3 0v6.5h.7V7.5a1.5 1.5 0 0 1 3 0v8c0 4-2.7 7-6.5 "
                "7-2.7 0-4.2-1-5.7-3l-4-5.3a1.5 1.5 0 0 1 2.3-1.9l2.4 2.5V5a1.5 1.5 0 0 1 3 0v6h.8V4A1.5 1.5 0 0 1 11 2.5z\"/>" END},
        {QStringLiteral("laurel"),
         OUTLINE "<path d=\"M15 21.5C8 20 4.5 14.5 5.5 4\"/>" END
         FILLED "<ellipse cx=\"3.8\" cy=\"7.5\" rx=\"1.4\" ry=\"2.8\" transform=\"rotate(-25 3.8 7.5)\"/>"
                "<ellipse cx=\"8.5\" cy=\"8\" rx=\"1.4\" ry=\"2.8\" transform=\"rotate(30 8.5 8)\"/>"
                "<ellipse cx=\"4\" cy=\"13\" rx=\"1.4\" ry=\"2.8\" transform=\"rotate(-45 4 13)\"/>"
                "<ellipse cx=\"9.5\" cy=\"13\" rx=\"1.4\" ry=\"2.8\" transform=\"rotate(45 9.5 13)\"/>"
                "<ellipse cx=\"7\" cy=\"18.2\" rx=\"1.4\" ry=\"2.8\" transform=\"rotate(-65 7 18.2)\"/>"
                "<ellipse cx=\"12.5\" cy=\"17\" rx=\"1.4\" ry=\"2.8\" transform=\"rotate(60 12.5 17)\"/>" END},
        {QStringLiteral("wand"),
         OUTLINE "<path d=\"M3 21L14 10\"/>" END
         FILLED "<path d=\"M14 10l-1.4-1.4 2-2 1.4 1.4z\"/>"
                "<path d=\"M18 1.5l.9 2.6 2.6.9-2.6.9-.9 2.6-.9-2.6-2.6-.9 2.6-.9z\"/>"
                "<path d=\"M10 2l.6 1.4 1.4.6-1.4.6L10 6l-.6-1.4L8 4l1.4-.6z\"/>"
                "<path d=\"M20 11l.6 1.4 1.4.6-1.4.6L20 15l-.6-1.4-1.4-.6 1.4-.6z\"/>" END},
        {QStringLiteral("seal"),
         FILLED "<path d=\"M12 1.5l2.3 1.9 3-.3 1 2.8 2.7 1.3-.6 3 1.6 2.6-2 2.3v3l-2.9.8-1.6 2.5-2.9-.9-2.6 1.5-2-2.2-3-.3"
                "-.5-3L1.7 14l1-2.8-1-2.8 2.3-1.9.4-3 3 .1 2-2.3zM16 8l-5.3 5.3L8 10.6l-1.4 1.4 4.1 4.1 6.7-6.7z\"/>" END},
        {QStringLiteral("seal-outline"),
         OUTLINE "<path d=\"M12 2l2.2 1.8 2.8-.3.9 2.6 2.5 1.3-.5 2.8L21.4 13l-1.9 2.1v2.8l-2.7.8-1.5 2.3-2.7-.8L12 21.6l-2-1.4"
                 "-2.7.8-1.5-2.3-2.7-.8v-2.8L1.6 13l1.5-2.6-.5-2.8 2.5-1.3.9-2.6 2.8.3z\"/><path d=\"M8 12l2.8 2.8L16.5 9\"/>" END},
        {QStringLiteral("archive"),
         FILLED "<path d=\"M2 3.5h20V8H2zM3.5 9.5h17v11h-17zm5.5 2.5v1.8h6V12z\"/>" END},
        {QStringLiteral("archive-outline"),
         OUTLINE "<path d=\"M2.5 4h19v4h-19zM4 8v12h16V8M9.5 12h5\"/>" END},
        {QStringLiteral("xmark"), OUTLINE "<path d=\"M4.5 4.5l15 15M19.5 4.5l-15 15\"/>" END},
        {QStringLiteral("xmark-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zM8.4 7L7 8.4l3.6 3.6L7 15.6 8.4 17l3.6-3.6 3.6 "
                "3.6 1.4-1.4-3.6-3.6L17 8.4 15.6 7 12 10.6z\"/>" END},
        {QStringLiteral("check-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zM16.3 7.6l-5.8 5.8-2.8-2.8-1.4 1.4 4.2 4.2 7.2-7.2z\"/>" END},
        // Three dots across in a ring: the options menu of a sheet.
        {QStringLiteral("ellipsis-circle"),
         OUTLINE "<circle cx=\"12\" cy=\"12\" r=\"9.5\"/>" END
         FILLED "<circle cx=\"7.5\" cy=\"12\" r=\"1.4\"/><circle cx=\"12\" cy=\"12\" r=\"1.4\"/>"
                "<circle cx=\"16.5\" cy=\"12\" r=\"1.4\"/>" END},
        {QStringLiteral("circle-outline"), OUTLINE "<circle cx=\"12\" cy=\"12\" r=\"9.5\"/>" END},
        {QStringLiteral("star-outline"), OUTLINE "<path d=\"M12 2l2.9 6.6 7.1.6-5.4 4.7 1.6 7.1L12 17.3 5.8 21l1.6-7.1L2 9.2l7.1-.6z\"/>" END},
        {QStringLiteral("check-circle-outline"),
         OUTLINE "<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M7.5 12.2l3 3L16.5 9\"/>" END},
        {QStringLiteral("info-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zM11 10v7.5h2V10zm1-4a1.3 1.3 0 1 0 0 2.6A1.3 1.3 0 0 "
                "0 12 6z\"/>" END},
        {QStringLiteral("info-circle-outline"),
         OUTLINE "<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M12 10.5v6.5\"/>" END
         FILLED "<circle cx=\"12\" cy=\"7.4\" r=\"1.2\"/>" END},
        {QStringLiteral("question-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zm.1 4.5C9.6 6 8 7.5 8 9.5h2c0-1 .8-1.6 2-1.6 1.1 0 "
                "1.9.6 1.9 1.5 0 .7-.4 1.1-1.3 1.7-1.2.8-1.6 1.5-1.6 2.8v.6h2v-.4c0-.8.3-1.2 1.2-1.8 1.1-.7 1.7-1.5 1.7-2.8 0-2"
                "-1.6-3.5-3.8-3.5zM12 16a1.3 1.3 0 1 0 0 2.6 1.3 1.3 0 0 0 0-2.6z\"/>" END},
        // The exclamation mark in a ring: a notice, rounder and quieter than the warning triangle.
        {QStringLiteral("exclamation-circle-outline"),
         OUTLINE "<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M12 7v6.5\"/>" END
         FILLED "<circle cx=\"12\" cy=\"16.8\" r=\"1.2\"/>" END},
        {QStringLiteral("question-circle-outline"),
         OUTLINE "<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M9.3 9.5a2.8 2.8 0 0 1 5.4 1c0 1.8-2.7 2.3-2.7 4\"/>" END
         FILLED "<circle cx=\"12\" cy=\"17.6\" r=\"1.2\"/>" END},
        {QStringLiteral("plus-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zM11 6.5V11H6.5v2H11v4.5h2V13h4.5v-2H13V6.5z\"/>" END},
        // Three lines narrowing downwards in a ring: the document filter, the filled disc while it is open.
        {QStringLiteral("filter-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zM6.5 7.8v1.9h11V7.8zm2 3.25v1.9h7v-1.9zm2 3.25v1.9h3v-1.9z\"/>" END},
        {QStringLiteral("filter-circle-outline"),
         OUTLINE "<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M7.5 8.8h9M9.5 12h5M11 15.2h2\"/>" END},
        {QStringLiteral("plus-circle-outline"),
         OUTLINE "<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M12 7.5v9M7.5 12h9\"/>" END},
        {QStringLiteral("minus-circle-outline"), OUTLINE "<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M7.5 12h9\"/>" END},
        // Arrows cut out of a filled disc: the "go on" and "go back" buttons.
        {QStringLiteral("arrow-right-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zM6.8 11h6.6l-2.8-2.8L12 6.8l5.2 5.2-5.2 5.2-1.4-1.4 "
                "2.8-2.8H6.8z\"/>" END},
        {QStringLiteral("arrow-left-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zM17.2 11h-6.6l2.8-2.8L12 6.8l-5.2 5.2 5.2 5.2 1.4-1.4"
                "-2.8-2.8h6.6z\"/>" END},
        {QStringLiteral("arrow-left-right-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zM6.5 8.2v1.6h8v1.9L18 9l-3.5-2.7v1.9zM17.5 14.2h-8"
                "v-1.9L6 15l3.5 2.7v-1.9h8z\"/>" END},
        {QStringLiteral("pencil-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zM7 17l3.1-.8 7.1-7.1-2.3-2.3-7.1 7.1z\"/>" END},
        {QStringLiteral("minus-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zM6.5 11v2h11v-2z\"/>" END},
        {QStringLiteral("warning"),
         FILLED "<path d=\"M12 1.8c.6 0 1.1.3 1.4.8l9.4 16.9c.6 1.1-.2 2.5-1.4 2.5H2.6c-1.2 0-2-1.4-1.4-2.5l9.4-16.9c.3-.5.8-.8 "
                "1.4-.8zM11 8v6.5h2V8zm1 8.3a1.3 1.3 0 1 0 0 2.6 1.3 1.3 0 0 0 0-2.6z\"/>" END},
        {QStringLiteral("octagon-exclamation"),
         FILLED "<path d=\"M7.6 1.5h8.8l6.1 6.1v8.8l-6.1 6.1H7.6l-6.1-6.1V7.6zM11 6.5v8h2v-8zm1 9.8a1.3 1.3 0 1 0 0 2.6 1.3 1.3 0 0 0 "
                "0-2.6z\"/>" END},
        {QStringLiteral("warning-outline"),
         OUTLINE "<path d=\"M10.7 3.2L2 18.5A1.5 1.5 0 0 0 3.3 20.8h17.4a1.5 1.5 0 0 0 1.3-2.3L13.3 3.2a1.5 1.5 0 0 0-2.6 0z\"/>"
                 "<path d=\"M12 9v4.5\"/>" END
         FILLED "<circle cx=\"12\" cy=\"17\" r=\"1.2\"/>" END},
        {QStringLiteral("globe"),
         OUTLINE "<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M2.5 12h19M12 2.5c2.5 2.6 3.8 5.8 3.8 9.5s-1.3 6.9-3.8 9.5"
                 "M12 2.5C9.5 5.1 8.2 8.3 8.2 12s1.3 6.9 3.8 9.5\"/>" END},
        {QStringLiteral("pin"),
         FILLED "<path d=\"M8 2h8v2l-1.5 1v5l3.5 3v2h-5v6.5l-1 1.5-1-1.5V15H6v-2l3.5-3V5L8 4z\"/>" END},
        {QStringLiteral("mappin"),
         FILLED "<path d=\"M12 1.5a7.5 7.5 0 0 1 7.5 7.5c0 5.5-7.5 13.5-7.5 13.5S4.5 14.5 4.5 9A7.5 7.5 0 0 1 12 1.5zm0 4.5a3 3 "
                "0 1 0 0 6 3 3 0 0 0 0-6z\"/>" END},
        {QStringLiteral("location-arrow"), OUTLINE "<path d=\"M21 3L3 10.5l7.5 3 3 7.5z\"/>" END},
        {QStringLiteral("antenna"),
         OUTLINE "<path d=\"M12 12v9.5M7.8 7.8a6 6 0 0 0 0 8.4M16.2 7.8a6 6 0 0 1 0 8.4M4.6 4.6a10.5 10.5 0 0 0 0 14.8M19.4 "
                 "4.6a10.5 10.5 0 0 1 0 14.8\"/>" END
         FILLED "<circle cx=\"12\" cy=\"12\" r=\"2\"/>" END},
        {QStringLiteral("cube"),
         FILLED "<path d=\"M12 1.5l9.5 5v11L12 22.5l-9.5-5v-11zM4.6 7.6v8.8l6.4 3.5v-8.9zm8.4 3.4v8.9l6.4-3.5V7.6zM12 3.7L5.7 "
                "7 12 10.3 18.3 7z\"/>" END},
        {QStringLiteral("chevron-right"), OUTLINE "<path d=\"M9 4.5l7.5 7.5L9 19.5\"/>" END},
        {QStringLiteral("chevron-updown"), OUTLINE "<path d=\"M7.5 9L12 4.5 16.5 9M7.5 15l4.5 4.5 4.5-4.5\"/>" END},
        {QStringLiteral("checkmark"), OUTLINE "<path d=\"M4 12.5l5 5L20 6.5\"/>" END},
        {QStringLiteral("sun"),
         FILLED "<circle cx=\"12\" cy=\"12\" r=\"5\"/>" END
         OUTLINE "<path d=\"M12 1.5v2.5M12 20v2.5M1.5 12H4M20 12h2.5M4.6 4.6l1.8 1.8M17.6 17.6l1.8 1.8M4.6 19.4l1.8-1.8M17.6 "
                 "6.4l1.8-1.8\"/>" END},
        {QStringLiteral("half-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zm0 2v17a8.5 8.5 0 0 0 0-17z\"/>" END},
        {QStringLiteral("circle-slash"),
         OUTLINE "<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M5.3 18.7L18.7 5.3\"/>" END},
        {QStringLiteral("person"),
         FILLED "<circle cx=\"12\" cy=\"7\" r=\"4.5\"/><path d=\"M3.5 21.5c0-4.7 3.8-8 8.5-8s8.5 3.3 8.5 8z\"/>" END},
        {QStringLiteral("person-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zm0 3.5a3.5 3.5 0 1 0 0 7 3.5 3.5 0 0 0 0-7zm0 "
                "8.8c-3 0-5.6 1.5-6.5 3.8a8.5 8.5 0 0 0 13 0c-.9-2.3-3.5-3.8-6.5-3.8z\"/>" END},
        {QStringLiteral("person-2"),
         FILLED "<circle cx=\"8.5\" cy=\"7.5\" r=\"3.5\"/><path d=\"M1.5 20.5c0-4 3-6.5 7-6.5s7 2.5 7 6.5z\"/>"
                "<circle cx=\"16.5\" cy=\"6.5\" r=\"3\"/><path d=\"M16.5 20.5h6c0-3.6-2.5-6-6-6-.9 0-1.7.1-2.4.4 1.5 1.4 2.4 3.3"
                " 2.4 5.6z\"/>" END},
        {QStringLiteral("person-2-outline"),
         OUTLINE "<circle cx=\"9\" cy=\"8\" r=\"3.5\"/><path d=\"M2.5 20.5c0-3.8 2.9-6.3 6.5-6.3s6.5 2.5 6.5 6.3\"/>"
                 "<path d=\"M15.5 4.7a3.5 3.5 0 0 1 0 6.6M18 14.6c2.2.8 3.5 2.9 3.5 5.9\"/>" END},
        {QStringLiteral("person-3"),
         FILLED "<circle cx=\"12\" cy=\"6\" r=\"3\"/><path d=\"M6.5 18.5c0-3.5 2.4-5.8 5.5-5.8s5.5 2.3 5.5 5.8z\"/>"
                "<circle cx=\"5\" cy=\"8.5\" r=\"2.3\"/><path d=\"M.5 19c0-3 1.7-4.8 4.5-4.8.7 0 1.3.1 1.8.3-1.1 1.2-1.8 2.7-1.9 "
                "4.5z\"/><circle cx=\"19\" cy=\"8.5\" r=\"2.3\"/><path d=\"M23.5 19c0-3-1.7-4.8-4.5-4.8-.7 0-1.3.1-1.8.3 1.1 1.2 "
                "1.8 2.7 1.9 4.5z\"/>" END},
        {QStringLiteral("id-card"),
         FILLED "<path d=\"M2.5 4h19A1.5 1.5 0 0 1 23 5.5v13a1.5 1.5 0 0 1-1.5 1.5h-19A1.5 1.5 0 0 1 1 18.5v-13A1.5 1.5 0 0 1 "
                "2.5 4zM8 7.5a2.3 2.3 0 1 0 0 4.6 2.3 2.3 0 0 0 0-4.6zm-3.8 9h7.6c0-2-1.7-3.3-3.8-3.3s-3.8 1.3-3.8 3.3zM14 9v1.5"
                "h6V9zm0 3.5V14h4.5v-1.5z\"/>" END},
        // Opens elsewhere (a web page): an arrow leaving a box through its top right corner.
        {QStringLiteral("open-external"),
         OUTLINE "<path d=\"M10.5 4.5H5.5a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-5\"/>"
                 "<path d=\"M14.5 3.5h6v6M20.5 3.5l-9 9\"/>" END},
        {QStringLiteral("magnifier"),
         OUTLINE "<circle cx=\"10\" cy=\"10\" r=\"6.5\"/><path d=\"M15 15l6.5 6.5\"/>" END},
        // The zoom buttons' magnifiers: the lens holds a minus, a plus or a one.
        {QStringLiteral("magnifier-minus"),
         OUTLINE "<circle cx=\"10\" cy=\"10\" r=\"6.5\"/><path d=\"M15 15l6.5 6.5M7 10h6\"/>" END},
        {QStringLiteral("magnifier-plus"),
         OUTLINE "<circle cx=\"10\" cy=\"10\" r=\"6.5\"/><path d=\"M15 15l6.5 6.5M7 10h6M10 7v6\"/>" END},
        {QStringLiteral("magnifier-one"),
         OUTLINE "<circle cx=\"10\" cy=\"10\" r=\"6.5\"/><path d=\"M15 15l6.5 6.5M8.5 8.2l2-1.5v6.8\"/>" END},
        {QStringLiteral("doc-magnifier"),
         OUTLINE "<path d=\"M13 2H6a1.5 1.5 0 0 0-1.5 1.5v17A1.5 1.5 0 0 0 6 22h5M13 2v5h5.5L13 2zM18.5 7v4\"/>"
                 "<circle cx=\"15.5\" cy=\"15.5\" r=\"3.5\"/><path d=\"M18 18l3.5 3.5\"/>" END},
        {QStringLiteral("textformat"),
         FILLED "<path d=\"M7 4h2.4l6 16h-2.6l-1.5-4.3H4.7L3.2 20H.6zm1.2 3L5.5 13.6h5.4zM19.2 10c2.3 0 3.8 1.2 3.8 3.4V20h-2.2"
                "v-1.2c-.6.9-1.6 1.4-2.9 1.4-1.9 0-3.2-1.1-3.2-2.7 0-1.8 1.4-2.8 3.8-2.9l2.2-.1v-.6c0-1-.6-1.6-1.7-1.6-1 0-1.6.5"
                "-1.8 1.2h-2.1c.2-1.8 1.7-2.9 4-2.9zm1.6 5.5l-1.9.1c-1.1.1-1.7.6-1.7 1.3s.6 1.2 1.5 1.2c1.2 0 2.1-.8 2.1-1.9z\"/>" END},
        // The pilcrow: a bowl hung from the bar across the top, two stems running down.
        {QStringLiteral("pilcrow"),
         FILLED "<path d=\"M19 3H10.5a5 5 0 0 0 0 10H12v8h2V5h2v16h2V5h1z\"/>" END},
        {QStringLiteral("number"),
         OUTLINE "<path d=\"M10 3L8 21M16.5 3l-2 18M4.5 8.5h16M3.5 15.5h16\"/>" END},
        {QStringLiteral("abc-underline"),
         FILLED "<path d=\"M4.3 4h2L10 14H8l-.9-2.6H3.5L2.6 14H.6zM5.3 6.4L4 10h2.6zM11 4h3.6c2 0 3 .9 3 2.3 0 1-.6 1.7-1.5 2 1.1.2"
                " 1.9 1 1.9 2.2 0 1.7-1.2 2.6-3.3 2.6H11zm1.9 1.6v2.3h1.4c.9 0 1.4-.4 1.4-1.2s-.5-1.1-1.4-1.1zm0 3.8v3h1.6c1.1 0 1.6"
                "-.5 1.6-1.5s-.6-1.5-1.7-1.5zM23.4 10.8c-.2 2.1-1.7 3.4-3.8 3.4-2.5 0-4-1.8-4-5.2 0 0 0 0 0 0z\"/>"
                "<circle cx=\"2\" cy=\"19\" r=\"1.3\"/><circle cx=\"6.5\" cy=\"19\" r=\"1.3\"/><circle cx=\"11\" cy=\"19\" r=\"1.3\"/>"
                "<circle cx=\"15.5\" cy=\"19\" r=\"1.3\"/><circle cx=\"20\" cy=\"19\" r=\"1.3\"/>" END},
        {QStringLiteral("photo"),
         FILLED "<path d=\"M2.5 4h19A1.5 1.5 0 0 1 23 5.5v13a1.5 1.5 0 0 1-1.5 1.5h-19A1.5 1.5 0 0 1 1 18.5v-13A1.5 1.5 0 0 1 "
                "2.5 4zM3 6v9.5l5-5.5 4.5 5 3-3 5.5 5.5V6zm14 1.5a2 2 0 1 0 0 4 2 2 0 0 0 0-4z\"/>" END},
        {QStringLiteral("map"),
         FILLED "<path d=\"M1.5 5.5l6.5-2.5 8 2.5 6.5-2.5v15.5L16 21l-8-2.5-6.5 2.5zM9 5.2v11.7l6 1.9V7.1z\"/>" END},
        {QStringLiteral("map-outline"),
         OUTLINE "<path d=\"M2 6l6-2.5 8 2.5 6-2.5v14.5L16 20.5l-8-2.5-6 2.5zM8 3.5V18M16 6v14.5\"/>" END},
        {QStringLiteral("house"),
         FILLED "<path d=\"M12 2.5l10 9-1.4 1.5L19 11.6V21h-5.5v-6h-3v6H5v-9.4L3.4 13 2 11.5z\"/>" END},
        {QStringLiteral("temple"),
         FILLED "<path d=\"M12 1.5l10.5 5.5v2h-21V7zM3.5 10.5h3v7.5h-3zm5 0h3v7.5h-3zm4 0h3v7.5h-3zm5 0h3v7.5h-3zM2 19.5h20"
                "V22H2z\"/>" END},
        {QStringLiteral("grid"),
         FILLED "<rect x=\"2.5\" y=\"2.5\" width=\"8.5\" height=\"8.5\" rx=\"1.5\"/><rect x=\"13\" y=\"2.5\" width=\"8.5\" "
                "height=\"8.5\" rx=\"1.5\"/><rect x=\"2.5\" y=\"13\" width=\"8.5\" height=\"8.5\" rx=\"1.5\"/><rect x=\"13\" "
                "y=\"13\" width=\"8.5\" height=\"8.5\" rx=\"1.5\"/>" END},
        {QStringLiteral("two-squares"),
         OUTLINE "<rect x=\"8\" y=\"8\" width=\"13.5\" height=\"13.5\" rx=\"2\"/><path d=\"M16 5V4.5a2 2 0 0 0-2-2H4.5a2 2 0 0 "
                 "0-2 2V14a2 2 0 0 0 2 2H5\"/>" END},
        {QStringLiteral("two-rects"),
         OUTLINE "<rect x=\"2.5\" y=\"3.5\" width=\"15\" height=\"10\" rx=\"1.5\"/><rect x=\"6.5\" y=\"10.5\" width=\"15\" "
                 "height=\"10\" rx=\"1.5\"/>" END},
        {QStringLiteral("calendar"),
         FILLED "<path d=\"M6 1.5h2V4h8V1.5h2V4h2.5A1.5 1.5 0 0 1 22 5.5v15a1.5 1.5 0 0 1-1.5 1.5h-17A1.5 1.5 0 0 1 2 20.5v-15"
                "A1.5 1.5 0 0 1 3.5 4H6zM4 9v11h16V9zm2.5 2.5v2.2h2.2v-2.2zm4.4 0v2.2h2.2v-2.2zm4.4 0v2.2h2.2v-2.2zm-8.8 4v2.2h2.2"
                "v-2.2zm4.4 0v2.2h2.2v-2.2z\"/>" END},
        {QStringLiteral("calendar-circle"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zM8.5 6v1.2H7a1 1 0 0 0-1 1V17a1 1 0 0 0 1 1h10a1 1 0"
                " 0 0 1-1V8.2a1 1 0 0 0-1-1h-1.5V6H14v1.2h-4V6zM7.5 10.5h9V16.5h-9z\"/>" END},
        {QStringLiteral("clock"),
         FILLED "<path d=\"M12 1.5a10.5 10.5 0 1 1 0 21 10.5 10.5 0 0 1 0-21zM11 5.5V12.4l4.6 4.6 1.4-1.4-4-4V5.5z\"/>" END},
        {QStringLiteral("clock-outline"),
         OUTLINE "<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M12 6.5V12l3.5 3.5\"/>" END},
        {QStringLiteral("clock-history"),
         OUTLINE "<path d=\"M3 12a9 9 0 1 0 2.6-6.4L3 8.2\"/><path d=\"M3 3.5v4.7h4.7M12 7.5V12l3 3\"/>" END},
        {QStringLiteral("cycle"),
         OUTLINE "<path d=\"M20 8.5A8.5 8.5 0 0 0 4.6 7.5M4 15.5a8.5 8.5 0 0 0 15.4 1\"/><path d=\"M4 3.5v4.5h4.5M20 20.5V16"
                 "h-4.5\"/>" END},
        {QStringLiteral("branch"),
         OUTLINE "<path d=\"M6 21V3M6 15c0-4 12-3 12-9M18 3v3M15 6l3-3 3 3\"/>" END},
        {QStringLiteral("merge"),
         OUTLINE "<path d=\"M6 3v5c0 4 6 5 6 9v4.5M18 3v5c0 4-6 5-6 9\"/><path d=\"M9 18.5l3 3 3-3\"/>" END},
        {QStringLiteral("arrow-right"), OUTLINE "<path d=\"M3 12h18M14 5l7 7-7 7\"/>" END},
        {QStringLiteral("arrow-left"), OUTLINE "<path d=\"M21 12H3M10 5l-7 7 7 7\"/>" END},
        {QStringLiteral("arrow-up-right"), OUTLINE "<path d=\"M4 20L19 5M9 5h10v10\"/>" END},
        {QStringLiteral("arrow-down-right"), OUTLINE "<path d=\"M4 4l15 15M19 9v10H9\"/>" END},
        {QStringLiteral("arrow-left-right"), OUTLINE "<path d=\"M3 8h18M17 4l4 4-4 4M21 16H3M7 12l-4 4 4 4\"/>" END},
        {QStringLiteral("arrow-down-line"), OUTLINE "<path d=\"M12 2.5v13M6 10l6 6 6-6M4 21h16\"/>" END},
        {QStringLiteral("arrow-turn-down-right"), OUTLINE "<path d=\"M4 3v7a4 4 0 0 0 4 4h12M15 9l5 5-5 5\"/>" END},
        {QStringLiteral("arrow-turn-up-left"), OUTLINE "<path d=\"M20 21v-7a4 4 0 0 0-4-4H4M9 15l-5-5 5-5\"/>" END},
        {QStringLiteral("link"),
         OUTLINE "<path d=\"M10 14a4.5 4.5 0 0 0 6.4 0l4-4a4.5 4.5 0 0 0-6.4-6.4l-1.5 1.5\"/><path d=\"M14 10a4.5 4.5 0 0 0-6.4 "
                 "0l-4 4a4.5 4.5 0 0 0 6.4 6.4l1.5-1.5\"/>" END},
        {QStringLiteral("lock"),
         FILLED "<path d=\"M12 1.5a5.5 5.5 0 0 1 5.5 5.5v3H19a1.5 1.5 0 0 1 1.5 1.5v9A1.5 1.5 0 0 1 19 22H5a1.5 1.5 0 0 1-1.5-1.5"
                "v-9A1.5 1.5 0 0 1 5 10h1.5V7A5.5 5.5 0 0 1 12 1.5zm0 2A3.5 3.5 0 0 0 8.5 7v3h7V7A3.5 3.5 0 0 0 12 3.5zm0 10a1.8 "
                "1.8 0 0 0-1 3.3V19h2v-2.2a1.8 1.8 0 0 0-1-3.3z\"/>" END},
        {QStringLiteral("flag"),
         FILLED "<path d=\"M4 2h2v1c3-1.5 5.5-.5 7.5.5S17.5 5 20 3.5v10c-2.5 1.5-4.5.5-6.5-.5S9 11 6 12.5V22H4z\"/>" END},
        {QStringLiteral("tag"),
         FILLED "<path d=\"M2 3.5A1.5 1.5 0 0 1 3.5 2h7.4c.4 0 .8.2 1.1.4l9.6 9.6a1.5 1.5 0 0 1 0 2.1l-7.4 7.4a1.5 1.5 0 0 1-2.1"
                " 0L2.4 12c-.3-.3-.4-.7-.4-1.1zM7 5a2 2 0 1 0 0 4 2 2 0 0 0 0-4z\"/>" END},
        {QStringLiteral("list-bullet"),
         FILLED "<circle cx=\"4\" cy=\"6\" r=\"1.6\"/><circle cx=\"4\" cy=\"12\" r=\"1.6\"/><circle cx=\"4\" cy=\"18\" r=\"1.6\"/>" END
         OUTLINE "<path d=\"M9 6h12M9 12h12M9 18h12\"/>" END},
        {QStringLiteral("pencil"),
         OUTLINE "<path d=\"M16.5 3.5a2.1 2.1 0 0 1 3 3L7.5 18.5 3 20l1.5-4.5zM14.5 5.5l3 3\"/>" END},
        {QStringLiteral("music-note"),
         FILLED "<path d=\"M9 4.5L20 2v13.5a3 3 0 1 1-2-2.8V6.6l-7 1.6v9.7a3 3 0 1 1-2-2.8z\"/>" END},
        {QStringLiteral("paintbrush"),
         FILLED "<path d=\"M20.5 2a1.5 1.5 0 0 1 1.1 2.6l-8 9-2.7-2.7 7.9-8.4c.4-.3.9-.5 1.7-.5zM9.8 12.3l2.4 2.4c0 2.8-2.3 "
                "6.3-7.2 6.8-1.2.1-2.2-.1-3-.5 1.8-1 1.9-2.5 2.2-3.9.5-2.6 2.6-4.6 5.6-4.8z\"/>" END},
        {QStringLiteral("paperclip"),
         OUTLINE "<path d=\"M20 11.5l-8 8a5 5 0 0 1-7-7l8.5-8.5a3.3 3.3 0 0 1 4.7 4.7L9.6 17.3a1.7 1.7 0 0 1-2.4-2.4l7.5-7.5\"/>" END},
        {QStringLiteral("car"),
         FILLED "<path d=\"M6.5 4.5h11l2.5 6 1.5.8V19h-2.5v2h-2.5v-2h-9v2H5v-2H2.5v-7.7l1.5-.8zm1.5 2l-1.7 4h11.4l-1.7-4zM6.5 "
                "13a1.5 1.5 0 1 0 0 3 1.5 1.5 0 0 0 0-3zm11 0a1.5 1.5 0 1 0 0 3 1.5 1.5 0 0 0 0-3z\"/>" END},
        {QStringLiteral("airplane"),
         FILLED "<path d=\"M12 1.5c.8 0 1.5 1 1.5 2.5v5.5l8.5 5v2l-8.5-2.5V18l2.5 2v1.5l-4-1-4 1V20l2.5-2v-4l-8.5 2.5v-2l8.5-5V4"
                "c0-1.5.7-2.5 1.5-2.5z\"/>" END},
        {QStringLiteral("desktop"),
         FILLED "<path d=\"M2.5 3h19A1.5 1.5 0 0 1 23 4.5v11a1.5 1.5 0 0 1-1.5 1.5h-19A1.5 1.5 0 0 1 1 15.5v-11A1.5 1.5 0 0 1 "
                "2.5 3zM3 5v10h18V5zm6 13.5h6l.5 2.5h2v1.5H6.5V21h2z\"/>" END},
        {QStringLiteral("keyboard-command"),
         OUTLINE "<path d=\"M9 9V6a3 3 0 1 0-3 3h12a3 3 0 1 0-3-3v12a3 3 0 1 0 3-3H6a3 3 0 1 0 3 3z\"/>" END},
    };
    // Returned by reference to the static table, so callers read it without copying and the
    // reference stays valid between calls. Entries stand alone, and there are no aliases. "star"
    // and "star-outline" repeat one path in different groups, as do "message" and "message-fill",
    // and "command" and "keyboard-command" hold the same drawing twice. A change to the shape of
    // one has to be made in its partner too, or the pair will no longer match when a control
    // switches between them.
    return table;
}

#undef OUTLINE
#undef END
#undef FILLED

} // namespace

// Looks the name up and wraps the stored body in an svg element, so the result can be given to an
// SVG renderer as it is. For "checkmark" the body is one outlined group with a single path, and
// the returned text is the opening svg tag, that group and the closing tag. The document is put
// together anew on each call and belongs to the caller. No colour is taken: the drawings are plain
// black, so a tint has to be applied to the rendered result.
QByteArray SymbolGlyphs::svg(QStringView name)
{
    // The table is keyed by QString, so the view is first copied into one. The match is exact and
    // case-sensitive: "moon" is found and "Moon" is not. For a missing key value() returns a
    // default-constructed pointer, which is null, and it does not add an entry as operator[] on a
    // mutable hash would.
    const char* body = glyphs().value(name.toString());
    // An empty result is the sign for an unknown name. It cannot be confused with a symbol,
    // because a found one carries at least the svg element around it. The test has to come before
    // the text is joined, since the wrapper alone would make the result non-empty and the caller
    // would take it for a drawing.
    if (!body)
        return {};
    // The viewBox matches the grid on which the paths are drawn, and no width or height is given,
    // so the target size sets the scale. Strokes scale along: 2 units are 4 px at a size of 48 and
    // about 1.3 px at 16. That is why fine detail needs room on the grid. In "doc-richtext" the
    // lower lines lie 3.5 units apart with strokes of 1.75, which leaves a gap of 1.75 units, or
    // about 1.2 px at 16; strokes of 2 would leave 1 px.
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">") + body
        + QByteArrayLiteral("</svg>");
}

// Answers from the same table and with the same exact match as svg(), and every entry has a
// drawing. True therefore means that svg() returns a document for this name, and false that it
// returns an empty array. It lets a caller choose another source for a symbol without having the
// SVG text built first.
bool SymbolGlyphs::contains(QStringView name)
{
    // As in svg(), the view has to become a QString, because the hash looks up keys of that type.
    return glyphs().contains(name.toString());
}

// Collects the name of each entry into a new list on every call, each name once. The order is that
// of the hash, not that of the table above, and it can differ from one run to the next because Qt
// seeds its hashing. Code that shows the names or compares them with a stored list has to sort
// them first.
QStringList SymbolGlyphs::names()
{
    // The strings are implicitly shared, so the list refers to the characters of the keys and does
    // not copy them. Changing the returned list leaves the table as it was.
    return glyphs().keys();
}

} // namespace mirefell

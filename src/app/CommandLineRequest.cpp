/*
 * Turns launch arguments into a request and carries that request to and from JSON. Parsing first
 * pulls out the two options whose value may be missing, lets QCommandLineParser handle the rest,
 * then makes the file paths absolute and checks that the options fit together. Throughout, an
 * absent option and one given with empty text stay distinct.
 */
#include "app/CommandLineRequest.h"

#include <QCommandLineParser>
#include <QDir>
#include <QJsonArray>
#include <QObject>
#include <QUrl>

namespace mirefell {

namespace {

// toJson() and fromJson() share these names, so both directions change together.
const QString filesKey = QStringLiteral("files");
const QString openKey = QStringLiteral("openManuscript");
const QString captureKey = QStringLiteral("captureNote");
const QString manuscriptKey = QStringLiteral("manuscript");
const QString titleKey = QStringLiteral("noteTitle");

// An option whose value may be left out: "--open-manuscript" alone or "--open-manuscript NAME".
std::optional<QString> optionalValue(QStringList& arguments, const QString& name)
{
    // Each match is removed from the list, and a repeated option keeps its last value. With
    // "--open-manuscript Draft a.txt" the result is "Draft" and only "a.txt" remains; with
    // "--open-manuscript=Draft" the text after the equals sign is taken.
    const QString flag = QStringLiteral("--") + name;
    std::optional<QString> found;
    // The index moves on only past arguments that stay, because a removal brings the next one to
    // the same position.
    for (qsizetype i = 0; i < arguments.size();) {
        const QString& a = arguments[i];
        if (a == flag) {
            found = QString();
            // A following argument that starts with "--" is another option, not the value.
            // Anything else is taken, even if it was meant as a file.
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QStringLiteral("--"))) {
                found = arguments[i + 1];
                arguments.remove(i, 2);
            } else {
                arguments.remove(i);
            }
            continue;
        }
        if (a.startsWith(flag + u'=')) {
            // The value is copied out before the removal, since the reference points into the
            // list.
            found = a.mid(flag.size() + 1);
            arguments.remove(i);
            continue;
        }
        ++i;
    }
    return found;
}

} // namespace

std::optional<CommandLineRequest> CommandLineRequest::parse(const QStringList& arguments,
                                                            const QString& workingDirectory, QString* error)
{
    QStringList rest = arguments;
    CommandLineRequest request;
    // These two come out before the parser runs, because it demands a value for any option
    // declared with one.
    request.openManuscript = optionalValue(rest, QStringLiteral("open-manuscript"));
    request.captureNote = optionalValue(rest, QStringLiteral("capture-note"));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption manuscript(QStringLiteral("manuscript"), QString(), QStringLiteral("name"));
    const QCommandLineOption title(QStringLiteral("note-title"), QString(), QStringLiteral("title"));
    parser.addOptions({manuscript, title});
    QStringList withProgram = rest;
    // QCommandLineParser skips the first entry as the program name; without this one the first
    // real argument would be lost.
    withProgram.prepend(QStringLiteral("mirefell"));
    if (!parser.parse(withProgram)) {
        if (error)
            *error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(manuscript))
        request.manuscript = parser.value(manuscript);
    if (parser.isSet(title))
        request.noteTitle = parser.value(title);
    const QDir base(workingDirectory);
    for (const QString& file : parser.positionalArguments()) {
        // A file manager may hand over file:// addresses.
        const QString path = file.startsWith(QStringLiteral("file://")) ? QUrl(file).toLocalFile() : file;
        // With a working directory of /work/book, "../a.txt" becomes "/work/a.txt"; a path that is
        // already absolute keeps its place.
        request.files << QDir::cleanPath(base.absoluteFilePath(path));
    }
    // The test is for presence, so --capture-note without text still allows both options.
    if ((request.manuscript || request.noteTitle) && !request.captureNote) {
        if (error)
            *error = QObject::tr("--manuscript and --note-title go with --capture-note.");
        return std::nullopt;
    }
    return request;
}

QJsonObject CommandLineRequest::toJson() const
{
    QJsonObject object;
    object.insert(filesKey, QJsonArray::fromStringList(files));
    // The key is written even for empty text; leaving it out would read back as not asked for.
    if (openManuscript)
        object.insert(openKey, *openManuscript);
    if (captureNote)
        object.insert(captureKey, *captureNote);
    if (manuscript)
        object.insert(manuscriptKey, *manuscript);
    if (noteTitle)
        object.insert(titleKey, *noteTitle);
    return object;
}

CommandLineRequest CommandLineRequest::fromJson(const QJsonObject& object)
{
    CommandLineRequest request;
    // A missing or mistyped list reads as empty, and entries that are not strings are skipped.
    for (const QJsonValue& v : object.value(filesKey).toArray()) {
        if (v.isString())
            request.files << v.toString();
    }
    // A missing key or a value of another type gives no value, while an empty string is kept as
    // one.
    const auto text = [&object](const QString& key) -> std::optional<QString> {
        const QJsonValue v = object.value(key);
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    request.openManuscript = text(openKey);
    request.captureNote = text(captureKey);
    request.manuscript = text(manuscriptKey);
    request.noteTitle = text(titleKey);
    return request;
}

QString CommandLineRequest::helpText()
{
    return QObject::tr("Usage: mirefell [FILE…]\n"
                       "       mirefell --open-manuscript [TITLE]\n"
                       "       mirefell --capture-note [TEXT] [--manuscript TITLE] [--note-title TITLE]\n");
}

} // namespace mirefell

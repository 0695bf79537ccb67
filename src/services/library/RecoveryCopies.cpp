/*
 * Keeps the text of a document outside the library as a JSON file, one per document id, and brings
 * it back later. keep writes the file with the hash of the content the text was based on; list
 * reads the whole copies back, oldest first; restore puts one into its document when that hash
 * still matches and the document is not open, and otherwise stores it as a new document. A copy is
 * removed only after one of those two writes has succeeded, so a failed restore can be tried
 * again. The object's only state is its folder.
 */
#include "services/library/RecoveryCopies.h"

#include "models/writing/DocumentCodec.h"
#include "platform/AppIdentity.h"
#include "platform/Logging.h"
#include "platform/Uuid.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentWriter.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/library/LibraryFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

MIREFELL_LOG(lcRecoveryCopies, "RecoveryCopies")

namespace mirefell {

namespace {

const char* const recoveryContext = "mirefell::RecoveryCopies";

// Placeholders such as %1 come back unfilled; the caller fills them after the translation, which
// may therefore place them in another order.
QString recoveryText(const char* text)
{
    return QCoreApplication::translate(recoveryContext, text);
}

// The text is base64 inside the copy, so a copy file of a whole manuscript stays well below this.
constexpr qint64 largestRecoveryFile = documentcodec::maximumFileBytes * 2;

// Gives a complete copy or none. A file that fails a check is logged by its name only and stays on
// disk.
std::optional<RecoveryCopies::Copy> readRecoveryFile(const QString& path)
{
    QFile file(path);
    // The size is checked before anything is read, so an oversized file is never loaded into
    // memory. Base64 makes 4 characters of 3 bytes: 300 bytes of content take 400, against a limit
    // of 600 at that scale.
    if (file.size() > largestRecoveryFile || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcRecoveryCopies).noquote() << "recovery copy could not be read:" << QFileInfo(path).fileName();
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    // On broken JSON this is an empty object, so the lookups below yield empty values and the one
    // check after them can judge everything together.
    const QJsonObject object = json.object();
    RecoveryCopies::Copy copy;
    copy.path = path;
    const auto id = Uuid::parse(object.value(QStringLiteral("documentID")).toString());
    const auto format = fromRaw(object.value(QStringLiteral("format")).toString());
    const QString content = object.value(QStringLiteral("content")).toString();
    // Without the abort option Qt skips invalid characters, and a damaged copy would pass as a
    // shorter or garbled text.
    auto decoded = QByteArray::fromBase64Encoding(content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    copy.keptAt = QDateTime::fromString(object.value(QStringLiteral("keptAt")).toString(), Qt::ISODateWithMs);
    if (error.error != QJsonParseError::NoError || !json.isObject() || !id || !format || !decoded
        || !copy.keptAt.isValid()) {
        qCWarning(lcRecoveryCopies).noquote() << "recovery copy is not whole and was left alone:"
                                              << QFileInfo(path).fileName();
        return std::nullopt;
    }
    copy.documentID = *id;
    copy.format = *format;
    copy.content = std::move(*decoded);
    copy.title = object.value(QStringLiteral("title")).toString();
    // The hash is optional: a copy without one is still whole, and the field stays unset for
    // restore to compare.
    if (const QJsonValue hash = object.value(QStringLiteral("basedOnContentHash")); hash.isString())
        copy.basedOnContentHash = hash.toString();
    return copy;
}

} // namespace

QString RecoveryCopies::defaultFolder()
{
    return QDir(AppIdentity::dataDirectory()).filePath(QStringLiteral("Recovery"));
}

QString RecoveryCopies::legacyFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Recovery"));
}

void RecoveryCopies::adoptLegacyCopies() const
{
    const QString legacy = legacyFolder();
    // Only the default folder adopts old copies; an object made for another folder leaves them
    // alone. The cleaned paths are compared because both locations can be the same folder, where
    // there is nothing to move.
    if (m_folder != defaultFolder() || QDir::cleanPath(legacy) == QDir::cleanPath(m_folder) || !QFileInfo::exists(legacy))
        return;
    const QDir from(legacy);
    const QStringList names = from.entryList({QStringLiteral("*.json")}, QDir::Files);
    if (names.isEmpty() || !QDir().mkpath(m_folder))
        return;
    for (const QString& name : names) {
        const QString target = QDir(m_folder).filePath(name);
        // A copy kept here since is the newer one; the older stays where it was.
        if (!QFileInfo::exists(target) && !QFile::rename(from.filePath(name), target))
            qCWarning(lcRecoveryCopies).noquote() << "recovery copy could not be moved into the data folder:" << name;
    }
    QDir().rmdir(legacy); // only when nothing is left in it
}

RecoveryCopies::RecoveryCopies(QString folder) : m_folder(std::move(folder)) {}

// The name comes from the document id alone, so a document has at most one copy in the folder and
// a later keep replaces the earlier one.
QString RecoveryCopies::pathFor(const QUuid& id) const
{
    return QDir(m_folder).filePath(Uuid::canonical(id) + QStringLiteral(".json"));
}

QString RecoveryCopies::recoveredTitle(const QString& title)
{
    return recoveryText("%1 (Recovered)").arg(title.isEmpty() ? QStringLiteral("Untitled") : title);
}

Expected<QString, QString> RecoveryCopies::keep(const WritingDocument& document,
                                                const std::optional<QString>& basedOnContentHash,
                                                const QDateTime& keptAt) const
{
    auto bytes = document.serializeContent();
    if (!bytes)
        return Unexpected(bytes.error().description());
    // The format is stored beside the bytes because restore decodes them with it, whatever format
    // the library's document has by then.
    QJsonObject object{
        {QStringLiteral("documentID"), Uuid::canonical(document.id)},
        {QStringLiteral("title"), document.title},
        {QStringLiteral("format"), toRaw(document.savedFormat())},
        {QStringLiteral("keptAt"), keptAt.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("content"), QString::fromLatin1(bytes->toBase64())},
    };
    if (basedOnContentHash)
        object.insert(QStringLiteral("basedOnContentHash"), *basedOnContentHash);
    if (!QDir().mkpath(m_folder))
        return Unexpected(recoveryText("The folder “%1” could not be created.").arg(m_folder));
    const QString path = pathFor(document.id);
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failure on
    // the way leaves an earlier copy of this document intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Unexpected(file.errorString());
    // The result is not looked at here: a failed write makes commit fail.
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return Unexpected(file.errorString());
    return path;
}

std::vector<RecoveryCopies::Copy> RecoveryCopies::list() const
{
    // Has to come before the folder is read, so that copies moved in just now are listed too.
    adoptLegacyCopies();
    std::vector<Copy> copies;
    const QDir dir(m_folder);
    for (const QFileInfo& entry : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        if (auto copy = readRecoveryFile(entry.filePath()))
            copies.push_back(std::move(*copy));
    // Files arrive in name order, and the stable sort keeps that order for copies kept at the same
    // moment.
    std::stable_sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) { return a.keptAt < b.keptAt; });
    return copies;
}

bool RecoveryCopies::remove(const Copy& copy) const
{
    // A file that is already gone counts as removed; false means that it is still there.
    if (QFile::remove(copy.path) || !QFileInfo::exists(copy.path))
        return true;
    qCWarning(lcRecoveryCopies).noquote() << "recovery copy could not be removed:" << QFileInfo(copy.path).fileName();
    return false;
}

bool RecoveryCopies::remove(const QUuid& documentID) const
{
    Copy copy;
    // The path is the only field the other remove reads, so the rest of the copy can stay empty.
    copy.path = pathFor(documentID);
    return remove(copy);
}

// Runs on across a wait for the writer, so `library` must outlive the task; the copy and the
// callback are taken by value.
QCoro::Task<RecoveryCopies::Restored> RecoveryCopies::restore(Copy copy, DocumentManager& library,
                                                              std::function<bool(const QUuid&)> editedInWindow) const
{
    const RecoveryCopies copies = *this; // this object may be gone once the write has been waited for
    Restored result;
    result.title = copy.title;
    // Decoded before the library is touched: unreadable text ends here, with the copy still in its
    // folder.
    auto text = documentcodec::readText(copy.content, copy.format);
    if (!text) {
        result.reason = recoveryText("The kept text could not be read: %1").arg(text.error().description());
        co_return result;
    }

    // Back into the document itself, only while that overwrites nothing newer.
    QString whyNew;
    // Each way past the branches below without a finished replacement sets whyNew, so a new
    // document comes with its reason.
    const QString id = Uuid::canonical(copy.documentID);
    std::optional<WritingDocument> existing = library.documentExists(id) ? library.document(id) : std::nullopt;
    if (!existing || !existing->isContentLoaded()) {
        whyNew = recoveryText("The document could not be found in the library.");
    } else if ((editedInWindow && editedInWindow(copy.documentID))
               || (library.currentDocument() && library.currentDocument()->id == copy.documentID)) {
        // The copy may replace only the text it was based on. Kept over content with hash A, it
        // goes back while the library still has A; once the library has B, it becomes a new
        // document.
        whyNew = recoveryText("The document is open in a window, so its text was left as it is.");
    } else if (library.loadedContentHash(copy.documentID) != copy.basedOnContentHash) {
        whyNew = recoveryText("The document was changed after these words were kept, so its newer text was left "
                              "as it is.");
    } else {
        // Starts from the library's document, so its id, title and other fields stay and only the
        // text and the edit time change.
        WritingDocument document = *existing;
        document.content = *text;
        document.lastModified = QDateTime::currentDateTimeUtc();
        auto writing = library.writer().persistDocumentSnapshot(document);
        auto written = co_await std::move(writing);
        if (written) {
            copies.remove(copy);
            result.outcome = Outcome::replaced;
            result.title = written->title;
            co_return result;
        }
        // A failed write does not end the restore: it goes on to store the words as a new
        // document.
        whyNew = recoveryText("The document’s file could not be written: %1").arg(written.error().description());
    }

    // A new document of its own, written with the very bytes that were kept.
    WritingDocument recovered(*text, recoveredTitle(copy.title));
    // Must name the format of copy.content, since those bytes are stored as they are and not
    // serialized again from the text.
    recovered.originalFormat = copy.format;
    auto stored = library.storeImportedDocument(recovered, copy.content);
    if (!stored) {
        // Both attempts failed, so the reason carries both explanations.
        result.reason = recoveryText("%1 The words could not be saved as a new document either: %2")
                            .arg(whyNew, stored.error().description());
        qCWarning(lcRecoveryCopies) << "a recovery copy could not be restored; it stays";
        co_return result;
    }
    library.catalogStore().addRecentDocument(*stored);
    // Comes after the store has succeeded. If the removal fails it is only logged: the outcome
    // stands, and list() shows the copy again.
    copies.remove(copy);
    result.outcome = Outcome::savedAsNew;
    result.title = stored->title;
    // Set on success too, to tell why the words did not go back into their own document.
    result.reason = whyNew;
    co_return result;
}

} // namespace mirefell

/*
 * Keeps one sorted list of learned words in step with the stored setting and the spell checker,
 * and converts it to and from text and JSON files. A change builds a new list, passes it to
 * setLearnedWords and then stores it with saveLearnedWords. Storing can come back through the
 * settings signal to followStoredValue, which ends in setLearnedWords again, where an equal list
 * stops the round. File work runs on a worker thread, while the list is read before the wait and
 * changed only after it.
 */
#include "services/proofreading/CustomDictionaryManager.h"

#include "platform/Check.h"
#include "platform/FileCoordinator.h"
#include "platform/PrivateFolder.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/preferences/ProofreadingPreferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {


namespace {

// Two words are the same entry when their small-letter forms are canonically equal.
QString customDictionaryMatchKey(const QString& word)
{
    // Composing comes last so that both spellings of an accent meet: "E" plus a combining acute
    // and the single character "É" both end as the single character "é".
    return word.toLower().normalized(QString::NormalizationForm_C);
}

} // namespace

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CustomDictionaryManager", text);
}

QString displayName(const QString& path)
{
    return QFileInfo(path).fileName();
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

QString trimmedOfSpacesAndTabs(QStringView piece)
{
    // The piece kept is the half-open range from `from` to `to`. For a piece of blanks alone the
    // first loop runs until the two meet, the second does nothing, and the result is empty.
    qsizetype from = 0;
    qsizetype to = piece.size();
    while (from < to && (piece.at(from) == u' ' || piece.at(from) == u'\t'))
        ++from;
    while (to > from && (piece.at(to - 1) == u' ' || piece.at(to - 1) == u'\t'))
        --to;
    return piece.mid(from, to - from).toString();
}

// "Trim white space and line breaks at both ends."
QString trimmedWord(const QString& word)
{
    return word.trimmed();
}

DictionaryFileError readError(const QString& path, const FileError& error)
{
    if (error.kind == FileError::Kind::NotFound)
        return {tr("The file \u201c%1\u201d couldn\u2019t be opened because there is no such file.").arg(displayName(path))};
    return {tr("The file \u201c%1\u201d couldn\u2019t be opened.").arg(displayName(path))};
}

DictionaryFileError writeError(const QString& path)
{
    return {tr("The file \u201c%1\u201d couldn\u2019t be saved.").arg(displayName(path))};
}

} // namespace

CustomDictionaryManager& CustomDictionaryManager::shared()
{
    // Created on the first call and never deleted here, so the references it holds are not used by
    // a destructor while the program shuts down.
    static auto* manager = new CustomDictionaryManager(SpellChecker::shared(), Settings::standard());
    return *manager;
}

CustomDictionaryManager::CustomDictionaryManager(SpellChecker& spellChecker, Settings& settings, QObject* parent)
    : QObject(parent), m_spellChecker(spellChecker), m_settings(settings)
{
    // Loading comes before the connection below, so a first save made while loading does not come
    // back through followStoredValue.
    loadLearnedWords();
    // Words learned elsewhere (the analysis's "Learn Spelling", a second window) show here too.
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString& key) {
        if (ProofreadingPreferences::learnedWords.is(key))
            followStoredValue();
    });
}

void CustomDictionaryManager::setLearnedWords(QStringList words)
{
    // Every change of the list comes through here.
    MIREFELL_CHECK_GUI_THREAD();
    // Sorting before the comparison makes the same words in another order count as no change.
    SpellChecker::sortWords(words);
    // This return ends the round trip: a save can lead back here with the list just stored, and
    // without the check listeners would be told again about nothing new.
    if (words == m_learnedWords)
        return;
    m_learnedWords = std::move(words);
    emit learnedWordsChanged();
}

void CustomDictionaryManager::saveLearnedWords()
{
    QStringList sorted = m_learnedWords;
    SpellChecker::sortWords(sorted);
    ProofreadingPreferences::learnedWords.setValue(m_settings, sorted);
}

void CustomDictionaryManager::followStoredValue()
{
    const QVariant stored = ProofreadingPreferences::learnedWords.stored(m_settings);
    // A value of the wrong kind leaves the list in memory as it is, whereas loadLearnedWords
    // replaces such a value with an empty list.
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return;
    QStringList words;
    for (const QVariant& item : stored.toList()) {
        // One item that is not a string rejects the whole value; setLearnedWords has not been
        // called yet, so no partial list is shown.
        if (item.typeId() != QMetaType::QString)
            return;
        words << item.toString();
    }
    setLearnedWords(words);
}

void CustomDictionaryManager::loadLearnedWords()
{
    // Loading is synchronous, so the flag is true only during this call. A slot called directly by
    // learnedWordsChanged from here still sees it as true.
    m_isLoading = true;
    emit isLoadingChanged(true);
    const QVariant stored = ProofreadingPreferences::learnedWords.stored(m_settings);
    // An empty list is a valid value: it passes the loop untouched and is not stored again.
    bool isStringArray = stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList;
    QStringList words;
    if (isStringArray) {
        for (const QVariant& item : stored.toList()) {
            if (item.typeId() != QMetaType::QString) {
                // The words gathered so far are dropped, because the other branch below starts
                // from an empty list.
                isStringArray = false;
                break;
            }
            words << item.toString();
        }
    }
    if (isStringArray) {
        setLearnedWords(words);
    } else {
        // No value yet, or one of the wrong kind: start empty and store that, once. There is no
        // system-wide list of learned words or text replacements to take words from here.
        setLearnedWords({});
        saveLearnedWords();
    }
    m_isLoading = false;
    emit isLoadingChanged(false);
}

bool CustomDictionaryManager::isWordLearned(const QString& word) const
{
    // Each call scans the list and builds a key for every word it passes, which is why learnAll
    // uses a set of keys instead.
    const QString key = customDictionaryMatchKey(word);
    for (const QString& listed : m_learnedWords) {
        if (customDictionaryMatchKey(listed) == key)
            return true;
    }
    return false;
}

void CustomDictionaryManager::learnWord(const QString& word)
{
    const QString trimmed = trimmedWord(word);
    if (trimmed.isEmpty() || isWordLearned(trimmed))
        return;
    // The list is taken before the checker stores the word: the manager follows that stored
    // value at once, and would otherwise list the word twice.
    QStringList words = m_learnedWords;
    words << trimmed;
    m_spellChecker.learnWord(trimmed);
    // If the manager has already followed the checker's change, this finds an equal list and emits
    // nothing more.
    setLearnedWords(words);
    saveLearnedWords();
}

void CustomDictionaryManager::learnAll(const QStringList& candidates)
{
    // learnWord for each, in order, with one save at the end: a long import stays linear.
    QStringList words = m_learnedWords;
    QSet<QString> lowered;
    for (const QString& w : words)
        lowered.insert(customDictionaryMatchKey(w));
    bool added = false;
    for (const QString& candidate : candidates) {
        const QString trimmed = trimmedWord(candidate);
        if (trimmed.isEmpty() || lowered.contains(customDictionaryMatchKey(trimmed)))
            continue;
        // The set grows with the list, so repeats among the candidates are caught too: from
        // "Arin", "arin", "Bel" a list without them gains "Arin" and "Bel", and the first spelling
        // wins.
        lowered.insert(customDictionaryMatchKey(trimmed));
        words << trimmed;
        added = true;
    }
    // With nothing new, neither the signal nor the settings are touched.
    if (!added)
        return;
    setLearnedWords(words);
    // The checker follows the stored list, so storing it teaches every new word at once.
    saveLearnedWords();
}

void CustomDictionaryManager::unlearnWord(const QString& word)
{
    if (word.isEmpty())
        return;
    const QString key = customDictionaryMatchKey(word);
    // The list is split before the checker is called, since its changes may update m_learnedWords.
    // With "Arin", "arin" and "Bel" listed, unlearning "ARIN" puts the first two in `removed` and
    // leaves "Bel" in `kept`.
    QStringList kept;
    QStringList removed;
    for (const QString& listed : m_learnedWords)
        (customDictionaryMatchKey(listed) == key ? removed : kept) << listed;
    // The checker's learned words are this list under the same settings key, so every spelling
    // that leaves the list leaves the checker too, not only the one given.
    m_spellChecker.unlearnWord(word);
    for (const QString& w : removed)
        m_spellChecker.unlearnWord(w);
    setLearnedWords(kept);
    saveLearnedWords();
}

void CustomDictionaryManager::clearAllWords()
{
    const QStringList words = m_learnedWords; // each forget below updates the list
    for (const QString& w : words)
        m_spellChecker.unlearnWord(w);
    setLearnedWords({});
    saveLearnedWords();
}

QByteArray CustomDictionaryManager::textForm(const QStringList& words)
{
    // There is no line feed after the last word, and an empty list gives empty bytes, which
    // wordsFromText reads back as an empty list.
    return words.join(u'\n').toUtf8();
}

QByteArray CustomDictionaryManager::jsonForm(const QStringList& words)
{
    return QJsonDocument(QJsonArray::fromStringList(words)).toJson(QJsonDocument::Compact);
}

Expected<QStringList, DictionaryFileError> CustomDictionaryManager::wordsFromText(const QByteArray& bytes,
                                                                                  const QString& fileName)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The type must be spelled out: decode returns a proxy that does its work when converted to
    // QString, so with `auto` the error check below would run before any decoding.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return Unexpected(DictionaryFileError{
            tr("The file \u201c%1\u201d couldn\u2019t be opened because it isn\u2019t in the correct format.")
                .arg(fileName)});
    }
    QStringList words;
    qsizetype start = 0;
    // The index runs one past the last character so that a final line without a break is kept. In
    // "Arin\r\nBel" the pieces end at 4, 5 and 9: "Arin", an empty piece between the two break
    // characters, which is dropped, and "Bel".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text.at(i))) {
            const QString piece = trimmedOfSpacesAndTabs(QStringView(text).mid(start, i - start));
            if (!piece.isEmpty())
                words << piece;
            start = i + 1;
        }
    }
    return words;
}

Expected<QStringList, DictionaryFileError> CustomDictionaryManager::wordsFromJSON(const QByteArray& bytes)
{
    const DictionaryFileError wrongFormat{tr("The data couldn\u2019t be read because it isn\u2019t in the correct format.")};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        return Unexpected(wrongFormat);
    QStringList words;
    for (const QJsonValue& value : document.array()) {
        // A single item of another type fails the whole file. Strings are passed on as they are,
        // blank ones included; learnAll trims them and skips the empty ones.
        if (!value.isString())
            return Unexpected(wrongFormat);
        words << value.toString();
    }
    return words;
}

// Path and bytes are taken by value, so the coroutine owns them across the wait. The worker
// reports only success or failure, so every failed write gives the same message.
QCoro::Task<Expected<void, DictionaryFileError>> CustomDictionaryManager::writeFile(QString path, QByteArray bytes)
{
    // Started in a statement of its own, then awaited (see WritingAnalysisService::continueAnalysis).
    auto writing = QtConcurrent::run([path, bytes] { return bool(FileCoordinator::shared().write(path, bytes)); });
    const bool written = co_await writing;
    if (!written)
        co_return Unexpected(writeError(path));
    co_return Expected<void, DictionaryFileError>();
}

QCoro::Task<Expected<void, DictionaryFileError>> CustomDictionaryManager::exportDictionary(QString path)
{
    // The bytes are made from the list before any waiting, so words learned while the file is
    // being written do not appear in it.
    auto writing = writeFile(path, textForm(m_learnedWords));
    co_return co_await std::move(writing);
}

QCoro::Task<Expected<void, DictionaryFileError>> CustomDictionaryManager::exportDictionaryAsJSON(QString path)
{
    // Through the file coordinator like the text form, so a failed write never leaves half a file.
    auto writing = writeFile(path, jsonForm(m_learnedWords));
    co_return co_await std::move(writing);
}

QCoro::Task<DictionaryExportResult> CustomDictionaryManager::createTemporaryTextExport()
{
    const QString folder = createPrivateTemporaryFolder(QStringLiteral("Mirefell_DictionaryExport_"));
    const QString file = QDir(folder).filePath(QStringLiteral("CustomDictionary.txt"));
    // An empty folder name means creation failed; the path built above is then not used.
    if (folder.isEmpty()) {
        co_return DictionaryExportResult{{}, DictionaryFileError{tr("The folder for the export couldn\u2019t be created.")}};
    }
    auto writing = exportDictionary(file);
    const auto written = co_await std::move(writing);
    if (!written) {
        // A failed export takes its folder with it. After a successful one the folder stays,
        // because the caller receives the path of the file inside.
        QDir(folder).removeRecursively();
        co_return DictionaryExportResult{{}, written.error()};
    }
    co_return DictionaryExportResult{file, std::nullopt};
}

QCoro::Task<Expected<void, DictionaryFileError>> CustomDictionaryManager::importDictionary(QString path)
{
    // The manager may be destroyed while the file is read. The guarded pointer then turns null,
    // and the check after the wait keeps learnAll from running on a dead object.
    QPointer<CustomDictionaryManager> self(this);
    // The worker captures the path alone and calls static or free functions, so it touches no
    // member of the manager.
    auto reading = QtConcurrent::run([path]() -> Expected<QStringList, DictionaryFileError> {
        const auto bytes = FileCoordinator::shared().read(path);
        if (!bytes)
            return Unexpected(readError(path, bytes.error()));
        return wordsFromText(*bytes, displayName(path));
    });
    const auto words = co_await reading;
    if (!words)
        co_return Unexpected(words.error());
    if (self)
        learnAll(*words);
    co_return Expected<void, DictionaryFileError>();
}

QCoro::Task<Expected<void, DictionaryFileError>> CustomDictionaryManager::importDictionaryFromJSON(QString path)
{
    // Guarded as in importDictionary: after the wait the manager is used only if it still exists,
    // and otherwise the words are dropped while the result still reports success.
    QPointer<CustomDictionaryManager> self(this);
    auto reading = QtConcurrent::run([path]() -> Expected<QStringList, DictionaryFileError> {
        const auto bytes = FileCoordinator::shared().read(path);
        if (!bytes)
            return Unexpected(readError(path, bytes.error()));
        return wordsFromJSON(*bytes);
    });
    const auto words = co_await reading;
    if (!words)
        co_return Unexpected(words.error());
    if (self)
        learnAll(*words);
    co_return Expected<void, DictionaryFileError>();
}

} // namespace mirefell

/*
 * Builds an EPUB 3 book from styled text by staging its files in a private temporary folder and
 * packing that folder into one archive. exportToEPUB drives the work: it splits the text into
 * chapters, writes one XHTML page per chapter and collects an Entry (id, file name, title) for
 * each. The package file, the NCX and the navigation page are built from that one list, so ids,
 * links and reading order agree and must come after the chapters. createEPUBArchive then walks the
 * folder and writes the destination. Failures come back as Expected values, and the staging folder
 * goes away on every way out.
 */
#include "services/export/EPUBPackageWriter.h"

#include "platform/PrivateFolder.h"
#include "platform/Uuid.h"
#include "services/editor/PageBreakFormatter.h"
#include "services/export/EPUBZipBuilder.h"
#include "services/export/RichTextHTMLConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace mirefell {

namespace {

// Opening tag shared by the generated XHTML pages. It declares the epub prefix, which the
// epub:type attributes on the sections and the nav element need; without it those pages are not
// valid namespaced XML.
const QString xhtmlStart = QStringLiteral(
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">");

// Titles and metadata values pass through here before they go into markup. File names and chapter
// ids do not, since entryFor builds them from a number and fixed letters.
QString esc(const QString& text)
{
    return RichTextHTMLConverter::escape(text);
}

// Moves two indexes inwards past white characters and cuts once at the end. For "\t One \n" (7
// characters) start stops at 2 and end at 5, so mid(2, 3) gives "One". Text that is all white
// makes the indexes meet and gives an empty string.
QString trimmedText(const QString& text)
{
    QString t = text;
    qsizetype start = 0;
    qsizetype end = t.size();
    const auto white = [](QChar c) { return c.isSpace() || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029); };
    while (start < end && white(t[start]))
        ++start;
    while (end > start && white(t[end - 1]))
        --end;
    return t.mid(start, end - start);
}

// Writes the text as UTF-8 through QSaveFile, so the file appears under its name only when commit
// succeeds; an early return discards the partial data. The folder must already exist, because
// opening the file does not create it.
Expected<void, DocumentExportError> writeText(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Unexpected(DocumentExportError::of(DocumentExportError::Kind::fileSystem, file.errorString()));
    const QByteArray bytes = text.toUtf8();
    // The count is compared with the size of the encoded bytes, not of the string: "é" is one
    // character but two bytes.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Unexpected(DocumentExportError::of(DocumentExportError::Kind::fileSystem, file.errorString()));
    return {};
}

// Creates missing parent folders too, and succeeds when the folder is already there.
Expected<void, DocumentExportError> makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return Unexpected(DocumentExportError::of(DocumentExportError::Kind::fileSystem,
                                                  QStringLiteral("Could not create the folder %1").arg(path)));
    return {};
}

// Working record for one paragraph while chapters are being split. rawContent is what ends up in
// the chapter, while the trimmed text only decides whether the paragraph is blank and what title a
// heading gives.
struct ChapterParagraph {
    int index = 0;
    AttributedString rawContent;
    bool isEmpty = true;
    // Stays false for real headings too when the metadata turns headings as chapters off.
    bool isHeading = false;
    bool isForcedBreak = false;
    QString trimmedText;
};

} // namespace

// A title of blanks only counts as missing and becomes "Untitled". Otherwise the title is returned
// as given, with any blanks at its ends kept.
QString EPUBPackageWriter::displayTitle(const EPUBMetadata& metadata)
{
    const QString title = metadata.title.trimmed();
    return title.isEmpty() ? QStringLiteral("Untitled") : metadata.title;
}

// Goes through the paragraphs once, collecting them in current and closing a chapter whenever a
// heading or a forced break arrives. The result is never empty: content without paragraphs, or
// with blank ones only, comes back whole as a single chapter under the book's title.
std::vector<EPUBPackageWriter::Chapter> EPUBPackageWriter::splitIntoChapters(const AttributedString& content,
                                                                             const EPUBMetadata& metadata)
{
    const auto paragraphs = RichTextHTMLConverter::attributedParagraphs(content);
    if (paragraphs.empty())
        return {Chapter{metadata.title, content, false}};

    std::vector<Chapter> chapters;
    std::vector<ChapterParagraph> current;
    QString currentTitle;
    bool inlineHeading = false;

    // Closes the chapter collected so far and resets the state for the next one. A run of blank
    // paragraphs makes no chapter, so a break at the very first paragraph does not produce an
    // empty page.
    const auto flush = [&] {
        const bool hasText = std::any_of(current.begin(), current.end(), [](const ChapterParagraph& p) { return !p.isEmpty; });
        if (hasText) {
            AttributedString joined;
            for (const ChapterParagraph& p : current) {
                AttributedString raw = p.rawContent;
                // Break markers are taken out of a copy, from the last range to the first: each
                // deletion shifts the text after it, so going forwards would leave the later
                // ranges pointing at the wrong characters.
                const auto markers = PageBreakFormatter::markerRanges(raw);
                for (auto it = markers.rbegin(); it != markers.rend(); ++it)
                    raw.deleteCharacters(*it);
                joined.append(raw);
            }
            // Text that no heading introduced, such as a passage before the first heading or after
            // a plain page break, takes the book's title. inlineHeading tells the page generator
            // whether the heading is already in the text.
            chapters.push_back({currentTitle.isEmpty() ? metadata.title : currentTitle, joined, inlineHeading});
        }
        current.clear();
        currentTitle.clear();
        inlineHeading = false;
    };

    for (const auto& paragraph : paragraphs) {
        ChapterParagraph p;
        p.index = paragraph.index;
        p.rawContent = paragraph.content;
        // The heading test sees the paragraph without its closing newlines, while rawContent keeps
        // them so that the joined chapter still has its paragraph ends.
        const AttributedString trimmed = RichTextHTMLConverter::trimmingTrailingNewlines(p.rawContent);
        p.trimmedText = trimmedText(trimmed.string());
        p.isEmpty = p.trimmedText.isEmpty();
        p.isHeading = metadata.useHeadingsAsChapters && RichTextHTMLConverter::isHeadingParagraph(trimmed);
        // A paragraph holding a manual page break opens the next chapter as a whole.
        p.isForcedBreak = std::find(metadata.chapterBreaks.begin(), metadata.chapterBreaks.end(), paragraph.index)
                              != metadata.chapterBreaks.end()
                          || p.rawContent.string().contains(PageBreakFormatter::token);
        // Blank paragraphs just before a break move into the new chapter. With "A", "", heading
        // "One", "B", the heading finds current = ["A", ""]; the blank is carried, "A" is closed
        // under the book's title, and the next chapter holds "", "One", "B".
        if (p.isForcedBreak || p.isHeading) {
            std::vector<ChapterParagraph> carry;
            while (!current.empty() && current.back().isEmpty) {
                // Blanks are taken from the back and inserted at the front, which keeps their
                // order.
                carry.insert(carry.begin(), current.back());
                current.pop_back();
            }
            flush();
            current = std::move(carry);
        }
        // Must come after the flush above, which still needs the title of the chapter being closed
        // and then clears it. A paragraph that is only a forced break leaves the title empty.
        if (p.isHeading) {
            currentTitle = p.trimmedText;
            inlineHeading = true;
        }
        current.push_back(std::move(p));
    }
    // No break follows the last chapter, so it has to be closed here.
    flush();
    if (chapters.empty())
        return {Chapter{metadata.title, content, false}};
    return chapters;
}

// number counts from 1 and makes the id and file name unique: 3 gives "chapter3" and
// "chapter3.xhtml". The "Chapter 3" title is used only when neither a heading nor the book
// supplied one.
EPUBPackageWriter::Entry EPUBPackageWriter::entryFor(const Chapter& chapter, int number)
{
    const QString id = QStringLiteral("chapter%1").arg(number);
    const QString title = chapter.title.isEmpty() ? QStringLiteral("Chapter %1").arg(number) : chapter.title;
    return {id, id + QStringLiteral(".xhtml"), title};
}

// The fixed entry point of an EPUB: readers open this file to find the package document. Its
// full-path is relative to the archive root and must match where exportToEPUB writes content.opf.
QString EPUBPackageWriter::containerXML()
{
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
        "    <rootfiles>\n"
        "        <rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
        "    </rootfiles>\n"
        "</container>");
}

// Renders a table of selectors and declarations into CSS text. The title-page, author, publisher,
// chapter-title and chapter-start classes are used by the page generators below, so renaming one
// means changing both places.
QString EPUBPackageWriter::stylesheet()
{
    struct Rule {
        const char* selector;
        std::vector<const char*> declarations;
    };
    const Rule rules[] = {
        {"body", {"font-family: Georgia, \"Times New Roman\", serif;", "font-size: 1em;", "line-height: 1.6;", "margin: 1em;", "padding: 0;"}},
        {"h1", {"font-size: 2em;", "font-weight: bold;", "margin: 1em 0 0.5em 0;", "text-align: center;"}},
        {"h2", {"font-size: 1.5em;", "font-weight: bold;", "margin: 1em 0 0.5em 0;"}},
        {"h3", {"font-size: 1.2em;", "font-weight: bold;", "margin: 1em 0 0.5em 0;"}},
        {"p", {"margin: 0 0 1em 0;", "text-indent: 0;"}},
        {".blank-line", {"margin: 0;", "text-indent: 0;"}},
        {".title-page", {"text-align: center;", "margin-top: 30%;"}},
        {".title-page h1", {"font-size: 2.5em;", "margin-bottom: 0.5em;"}},
        {".title-page .author", {"font-size: 1.5em;", "font-style: italic;", "margin-top: 2em;"}},
        {".title-page .publisher", {"font-size: 1em;", "margin-top: 3em;"}},
        {"blockquote", {"margin: 1em 2em;", "font-style: italic;"}},
        {".scene-break", {"text-align: center;", "text-indent: 0;", "margin: 1.5em 0;"}},
        {".no-indent", {"text-indent: 0;"}},
        {".poetry", {"white-space: pre-wrap;", "margin-left: 1.5em;", "text-indent: 0;"}},
        {".front-back-matter-heading", {"text-align: center;", "text-indent: 0;"}},
        {"em, i", {"font-style: italic;"}},
        {"strong, b", {"font-weight: bold;"}},
        {".chapter-title", {"text-align: center;", "margin: 2em 0;"}},
        {".chapter-start", {"page-break-before: always;"}},
    };
    QStringList blocks;
    for (const Rule& rule : rules) {
        QString block = QString::fromUtf8(rule.selector) + QStringLiteral(" {\n");
        for (const char* declaration : rule.declarations)
            block += QStringLiteral("    ") + QString::fromUtf8(declaration) + u'\n';
        block += u'}';
        blocks << block;
    }
    // Joining puts a blank line between rules and none after the last one.
    return QStringLiteral("/* Mirefell ePUB Stylesheet */\n\n") + blocks.join(QStringLiteral("\n\n"));
}

// Wraps one chapter's HTML in a full page. body is already markup and goes in as it is; escaping
// it would show its tags as text. The stylesheet link is relative to the OEBPS folder, where the
// page is saved.
QString EPUBPackageWriter::generateChapterXHTML(const Entry& entry, bool usesInlineHeading, const QString& body)
{
    QString out;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n") + xhtmlStart + u'\n';
    out += QStringLiteral("<head>\n    <meta charset=\"UTF-8\"/>\n");
    out += QStringLiteral("    <title>") + esc(entry.title) + QStringLiteral("</title>\n");
    out += QStringLiteral("    <link rel=\"stylesheet\" type=\"text/css\" href=\"Styles/style.css\"/>\n</head>\n<body>\n");
    out += QStringLiteral("    <section epub:type=\"chapter\" class=\"chapter-start\">\n        ");
    // A chapter opened by a heading has that heading in its body, so a generated one would show
    // the title twice.
    if (!usesInlineHeading)
        out += QStringLiteral("<h1 class=\"chapter-title\">") + esc(entry.title) + QStringLiteral("</h1>");
    out += QStringLiteral("\n        ") + body + u'\n';
    out += QStringLiteral("    </section>\n</body>\n</html>");
    return out;
}

// Author and publisher lines are left out when empty; only blank space remains in the markup. The
// title is escaped once and used for both the head and the visible heading.
QString EPUBPackageWriter::generateTitlePageXHTML(const EPUBMetadata& metadata)
{
    const QString title = esc(displayTitle(metadata));
    QString out;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n") + xhtmlStart + u'\n';
    out += QStringLiteral("<head>\n    <meta charset=\"UTF-8\"/>\n");
    out += QStringLiteral("    <title>") + title + QStringLiteral("</title>\n");
    out += QStringLiteral("    <link rel=\"stylesheet\" type=\"text/css\" href=\"Styles/style.css\"/>\n</head>\n<body>\n");
    out += QStringLiteral("    <section epub:type=\"titlepage\" class=\"title-page\">\n");
    out += QStringLiteral("        <h1>") + title + QStringLiteral("</h1>\n        ");
    if (!metadata.author.isEmpty())
        out += QStringLiteral("<p class=\"author\">by ") + esc(metadata.author) + QStringLiteral("</p>");
    out += QStringLiteral("\n        ");
    if (!metadata.publisher.isEmpty())
        out += QStringLiteral("<p class=\"publisher\">") + esc(metadata.publisher) + QStringLiteral("</p>");
    out += QStringLiteral("\n    </section>\n</body>\n</html>");
    return out;
}

// The package document: metadata, the manifest of files and the spine that sets the reading order.
// The unique-identifier attribute names the id of the dc:identifier element, so "BookId" must stay
// the same in both.
QString EPUBPackageWriter::generateContentOPF(const EPUBMetadata& metadata, const std::vector<Entry>& chapters,
                                              const QDateTime& modified)
{
    QString out;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    out += QStringLiteral("<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"BookId\">\n");
    out += QStringLiteral("    <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n");
    out += QStringLiteral("        <dc:identifier id=\"BookId\">") + esc(metadata.identifier) + QStringLiteral("</dc:identifier>\n");
    out += QStringLiteral("        <dc:title>") + esc(displayTitle(metadata)) + QStringLiteral("</dc:title>\n");
    out += QStringLiteral("        <dc:language>") + esc(metadata.language) + QStringLiteral("</dc:language>\n        ");
    if (!metadata.author.isEmpty())
        out += QStringLiteral("<dc:creator>") + esc(metadata.author) + QStringLiteral("</dc:creator>");
    out += QStringLiteral("\n        ");
    if (!metadata.publisher.isEmpty())
        out += QStringLiteral("<dc:publisher>") + esc(metadata.publisher) + QStringLiteral("</dc:publisher>");
    out += QStringLiteral("\n        ");
    if (!metadata.description.isEmpty())
        out += QStringLiteral("<dc:description>") + esc(metadata.description) + QStringLiteral("</dc:description>");
    // The Z in the pattern is literal text, so the time has to be converted to UTC first: 14:30 at
    // two hours ahead of UTC is written as 12:30:00Z.
    out += QStringLiteral("\n        <meta property=\"dcterms:modified\">")
           + modified.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")) + QStringLiteral("</meta>\n");
    out += QStringLiteral("    </metadata>\n    <manifest>\n");
    // properties="nav" is how an EPUB 3 reader recognises the navigation page. The hrefs are
    // relative to content.opf and must match the names exportToEPUB writes.
    out += QStringLiteral("    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n");
    out += QStringLiteral("    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n");
    out += QStringLiteral("    <item id=\"css\" href=\"Styles/style.css\" media-type=\"text/css\"/>\n");
    out += QStringLiteral("    <item id=\"title\" href=\"title.xhtml\" media-type=\"application/xhtml+xml\"/>\n");
    for (const Entry& e : chapters)
        out += QStringLiteral("    <item id=\"%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>\n").arg(e.id, e.filename);
    // toc="ncx" refers to the manifest item with that id. The title page comes first, then the
    // chapters in list order; each idref must match a manifest id.
    out += QStringLiteral("    </manifest>\n    <spine toc=\"ncx\">\n    <itemref idref=\"title\"/>\n");
    for (const Entry& e : chapters)
        out += QStringLiteral("    <itemref idref=\"%1\"/>\n").arg(e.id);
    out += QStringLiteral("    </spine>\n</package>");
    return out;
}

// The older EPUB 2 table of contents, kept beside nav.xhtml for readers that do not know the newer
// one. The list is flat, hence a depth of 1, and the title page is not in it.
QString EPUBPackageWriter::generateTocNCX(const EPUBMetadata& metadata, const std::vector<Entry>& chapters)
{
    QString out;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    out += QStringLiteral("<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n");
    out += QStringLiteral("    <head>\n");
    // Has to equal the dc:identifier in content.opf, so both are taken from metadata.identifier.
    out += QStringLiteral("        <meta name=\"dtb:uid\" content=\"") + esc(metadata.identifier) + QStringLiteral("\"/>\n");
    out += QStringLiteral("        <meta name=\"dtb:depth\" content=\"1\"/>\n");
    out += QStringLiteral("        <meta name=\"dtb:totalPageCount\" content=\"0\"/>\n");
    out += QStringLiteral("        <meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n");
    out += QStringLiteral("    </head>\n    <docTitle>\n");
    out += QStringLiteral("        <text>") + esc(displayTitle(metadata)) + QStringLiteral("</text>\n");
    out += QStringLiteral("    </docTitle>\n    <navMap>\n");
    int n = 0;
    for (const Entry& e : chapters) {
        ++n;
        // Both places marked %1 receive the same number, so the second chapter gets navPoint-2 and
        // playOrder 2.
        out += QStringLiteral("    <navPoint id=\"navPoint-%1\" playOrder=\"%1\">\n").arg(n);
        out += QStringLiteral("        <navLabel>\n            <text>") + esc(e.title) + QStringLiteral("</text>\n        </navLabel>\n");
        out += QStringLiteral("        <content src=\"%1\"/>\n    </navPoint>\n").arg(e.filename);
    }
    out += QStringLiteral("\n    </navMap>\n</ncx>");
    return out;
}

QString EPUBPackageWriter::generateNavXHTML(const std::vector<Entry>& chapters)
{
    QString out;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n") + xhtmlStart + u'\n';
    out += QStringLiteral("<head>\n    <meta charset=\"UTF-8\"/>\n    <title>Table of Contents</title>\n</head>\n<body>\n");
    out += QStringLiteral("    <nav epub:type=\"toc\" id=\"toc\">\n        <h1>Table of Contents</h1>\n        <ol>\n");
    // arg fills in the file name before the title is appended, so a title containing something
    // like "%1" is not mistaken for a placeholder.
    for (const Entry& e : chapters)
        out += QStringLiteral("            <li><a href=\"%1\">").arg(e.filename) + esc(e.title) + QStringLiteral("</a></li>\n");
    out += QStringLiteral("\n        </ol>\n    </nav>\n</body>\n</html>");
    return out;
}

// Turns a file path into its name inside the archive: with base "/tmp/x", "/tmp/x/OEBPS/toc.ncx"
// becomes "OEBPS/toc.ncx". A path outside the base keeps only its last part.
QString EPUBPackageWriter::normalizedArchivePath(const QString& filePath, const QString& basePath)
{
    QString base = basePath;
    // The closing slash keeps a sibling such as "/tmp/xy" from passing as part of "/tmp/x".
    if (!base.endsWith(u'/'))
        base += u'/';
    QString path = filePath.startsWith(base) ? filePath.mid(base.size()) : QFileInfo(filePath).fileName();
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

namespace {

// Folders before their contents, siblings by name, hidden entries skipped. Symbolic links are
// followed to what they name; a folder already being walked is not entered again.
bool collectEntries(const QString& folder, const QString& base, std::vector<EPUBZipBuilder::ZipEntry>& entries,
                    QString& error, QStringList& walking)
{
    QDir dir(folder);
    if (!dir.exists()) {
        error = QStringLiteral("Cannot enumerate source directory");
        return false;
    }
    // walking is the chain of folders from the root down to this one, in canonical form, so that a
    // link back to an ancestor is recognised instead of being followed without end. The entry is
    // removed once the folder is done; on failure it stays, as the whole walk is given up.
    walking.append(QFileInfo(folder).canonicalFilePath());
    const QFileInfoList items = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& item : items) {
        const QString resolved = item.isSymLink() ? item.canonicalFilePath() : item.absoluteFilePath();
        if (resolved.isEmpty())
            continue; // a link to nothing
        const QString path = QDir::cleanPath(resolved);
        const QString archivePath = EPUBPackageWriter::normalizedArchivePath(path, base);
        // createEPUBArchive has already put this entry first. The comparison uses the archive
        // path, so a file of that name in a subfolder of the base is kept.
        if (archivePath == QLatin1String("mimetype"))
            continue;
        const QFileInfo target(path);
        if (target.isDir()) {
            if (walking.contains(target.canonicalFilePath()))
                continue;
            // A name ending in a slash marks a folder in a ZIP archive. This gives even a folder
            // without files, such as Images, an entry.
            entries.push_back(EPUBZipBuilder::ZipEntry::stored(archivePath + u'/', {}));
            if (!collectEntries(path, base, entries, error, walking))
                return false;
        } else if (target.isFile()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                error = file.errorString();
                return false;
            }
            // The whole file is read into memory and stays there until the archive is assembled.
            entries.push_back(EPUBZipBuilder::ZipEntry::stored(archivePath, file.readAll()));
        }
    }
    walking.removeLast();
    return true;
}

} // namespace

// Packs a prepared folder into an EPUB file. The archive is built in memory and written through
// QSaveFile, so the destination never holds half an archive.
Expected<void, DocumentExportError> EPUBPackageWriter::createEPUBArchive(const QString& sourceFolder,
                                                                         const QString& destination)
{
    // Any earlier file goes first, so a later failure does not leave an old book that could pass
    // for the new one.
    QFile::remove(destination);
    std::vector<EPUBZipBuilder::ZipEntry> entries;
    // The EPUB container format requires mimetype to be the first entry, which a walk sorted by
    // name would not give.
    entries.push_back(EPUBZipBuilder::ZipEntry::stored(QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip")));
    // Links met during the walk resolve to canonical paths, so the base has to be canonical as
    // well for the prefix test in normalizedArchivePath to match. A folder that does not exist
    // gives an empty path and is refused below.
    const QString base = QDir::cleanPath(QFileInfo(sourceFolder).canonicalFilePath());
    if (base.isEmpty() || !QFileInfo(base).isDir())
        return Unexpected(DocumentExportError::of(DocumentExportError::Kind::epubGenerationFailed,
                                                  QStringLiteral("Cannot enumerate source directory")));
    QString error;
    QStringList walking;
    if (!collectEntries(base, base, entries, error, walking)) {
        // The message text decides the kind of error, so it must stay identical to the one set in
        // collectEntries; other messages are read errors from a file.
        if (error == QLatin1String("Cannot enumerate source directory"))
            return Unexpected(DocumentExportError::of(DocumentExportError::Kind::epubGenerationFailed, error));
        return Unexpected(DocumentExportError::of(DocumentExportError::Kind::fileSystem, error));
    }
    const QByteArray archive = EPUBZipBuilder(std::move(entries)).finalize();
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size() || !file.commit())
        return Unexpected(DocumentExportError::of(DocumentExportError::Kind::fileSystem, file.errorString()));
    if (!QFileInfo::exists(destination))
        return Unexpected(DocumentExportError::of(DocumentExportError::Kind::epubGenerationFailed,
                                                  QStringLiteral("Archive file was not created")));
    return {};
}

// Cancelling is checked after the split, after each chapter and once before packing. Progress is
// reported in fixed steps rather than by chapter, so it stands at 0.4 while the chapters are
// written.
Expected<void, DocumentExportError> EPUBPackageWriter::exportToEPUB(const AttributedString& content,
                                                                    const EPUBMetadata& metadata,
                                                                    const QString& destination,
                                                                    const ExportControl& control)
{
    using Kind = DocumentExportError::Kind;
    const auto cancelled = [&] { return Unexpected(DocumentExportError::of(Kind::cancelled)); };
    control.report(0.1);
    // The book is staged where only its author can read it.
    const QString work = createPrivateTemporaryFolder(QStringLiteral("epub_"));
    if (work.isEmpty())
        return Unexpected(DocumentExportError::of(Kind::fileSystem,
                                                  QStringLiteral("Could not create the folder %1").arg(QDir::tempPath())));
    // Removes the staging folder on success, failure and cancellation alike. It is created only
    // after the check for an empty path, since QDir takes an empty path as the current directory.
    struct Cleanup {
        QString path;
        ~Cleanup() { QDir(path).removeRecursively(); }
    } cleanup{work};

    const QDir dir(work);
    const QString oebps = dir.filePath(QStringLiteral("OEBPS"));
    // The folders must exist before the first writeText call into them.
    for (const QString& folder : {dir.filePath(QStringLiteral("META-INF")), oebps,
                                  QDir(oebps).filePath(QStringLiteral("Styles")),
                                  QDir(oebps).filePath(QStringLiteral("Images"))}) {
        if (auto made = makeFolder(folder); !made)
            return made;
    }
    control.report(0.2);
    // This staged copy is passed over when packing, because createEPUBArchive adds the entry
    // itself.
    if (auto w = writeText(dir.filePath(QStringLiteral("mimetype")), QStringLiteral("application/epub+zip")); !w)
        return w;
    if (auto w = writeText(dir.filePath(QStringLiteral("META-INF/container.xml")), containerXML()); !w)
        return w;
    control.report(0.3);
    if (auto w = writeText(QDir(oebps).filePath(QStringLiteral("Styles/style.css")), stylesheet()); !w)
        return w;
    const std::vector<Chapter> chapters = splitIntoChapters(content, metadata);
    control.report(0.4);
    if (control.isCancelled())
        return cancelled();

    std::vector<Entry> entries;
    int number = 0;
    for (const Chapter& chapter : chapters) {
        // The number is raised before use, so chapters count from 1. Entries are collected in the
        // same order as the chapters, and that order becomes the spine and both tables of
        // contents.
        const Entry entry = entryFor(chapter, ++number);
        const QString body = RichTextHTMLConverter::attributedStringToHTML(chapter.attributedContent, false);
        if (auto w = writeText(QDir(oebps).filePath(entry.filename), generateChapterXHTML(entry, chapter.usesInlineHeading, body)); !w)
            return w;
        entries.push_back(entry);
        if (control.isCancelled())
            return cancelled();
    }
    control.report(0.6);
    if (auto w = writeText(QDir(oebps).filePath(QStringLiteral("title.xhtml")), generateTitlePageXHTML(metadata)); !w)
        return w;
    if (auto w = writeText(QDir(oebps).filePath(QStringLiteral("content.opf")), generateContentOPF(metadata, entries)); !w)
        return w;
    control.report(0.7);
    if (auto w = writeText(QDir(oebps).filePath(QStringLiteral("toc.ncx")), generateTocNCX(metadata, entries)); !w)
        return w;
    if (auto w = writeText(QDir(oebps).filePath(QStringLiteral("nav.xhtml")), generateNavXHTML(entries)); !w)
        return w;
    control.report(0.8);
    // Last chance to cancel. It stands before createEPUBArchive, which begins by deleting the
    // destination, so a cancelled export leaves an existing file there untouched.
    if (control.isCancelled())
        return cancelled();
    if (auto packed = createEPUBArchive(work, destination); !packed)
        return packed;
    control.report(1.0);
    return {};
}

} // namespace mirefell

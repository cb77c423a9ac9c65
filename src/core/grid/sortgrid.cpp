#include "sortgrid.h"

#include "text/cp932.h"
#include "text/lettercase.h"
#include "text/numbers.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <utility>

namespace velquon {

namespace {

// Dates follow the system locale's short format, with or without a time part.
bool toDateTimeValue(const QByteArray &text, long double *value)
{
    const QString s = fromCp932(text).trimmed();
    if (s.isEmpty())
        return false;
    const QLocale locale = QLocale::system();
    QDateTime dateTime;
    const QDate date = locale.toDate(s, QLocale::ShortFormat);
    if (date.isValid())
        dateTime = QDateTime(date, QTime(0, 0), Qt::UTC);
    else
        dateTime = locale.toDateTime(s, QLocale::ShortFormat);
    if (!dateTime.isValid())
        return false;
    dateTime.setTimeSpec(Qt::UTC);
    *value = static_cast<long double>(dateTime.toMSecsSinceEpoch());
    return true;
}

bool isDate(const QByteArray &text)
{
    long double ignored;
    return toDateTimeValue(text, &ignored);
}

// Byte by byte as unsigned bytes (char_traits<char> compares as unsigned char); a prefix
// sorts first.
int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const std::string_view x(a.data(), size_t(a.size()));
    const std::string_view y(b.data(), size_t(b.size()));
    const int r = x.compare(y);
    return (r > 0) - (r < 0);
}

// A key as the QByteArray the conversions and a custom comparison take, without a copy.
QByteArray keyText(QByteArrayView key)
{
    return QByteArray::fromRawData(key.data(), key.size());
}

// One row of the sort: its key, a view of its cell (or of its folded copy), and its row.
// A Numeric or DateTime key is converted once: when every key converts to a value a double
// holds exactly, `value` orders them; otherwise each key is replaced by its rank among the
// converted keys (-1 when it does not convert). The comparison only needs the order of the
// values, and a text converts the same way every time.
struct SortItem
{
    QByteArrayView key;
    int source;
    int rank;
    double value;
};

// Copies of the keys with a to z folded to upper case, every byte alike, in one buffer the
// items' keys then view.
QByteArray foldKeys(std::vector<SortItem> &items)
{
    qsizetype size = 0;
    for (const SortItem &item : items)
        size += item.key.size();
    QByteArray folded(size, Qt::Uninitialized);
    char *out = folded.data();
    for (SortItem &item : items) {
        char *start = out;
        for (const char c : item.key)
            *out++ = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        item.key = QByteArrayView(start, out - start);
    }
    return folded;
}

// The comparison of two entries: the key comparison by style, then the source row for
// equal keys (never inverted), and the direction applied to unequal keys only.
template<typename KeyCompare>
auto withTieBreak(KeyCompare key, bool descending)
{
    return [key, descending](const SortItem &a, const SortItem &b) {
        const int result = key(a, b);
        if (result == 0)
            return (a.source > b.source) - (a.source < b.source);
        return descending ? -result : result;
    };
}

// The ordering procedure whose results with non-converting keys other code relies on:
// Hoare partitioning around the middle entry, left part first. Disjoint ranges are
// independent, so an explicit stack replaces the recursion (no deep recursion on
// large files) without changing the result. The bounds checks only matter for a custom
// comparison that does not give 0 for an entry compared with itself.
template<typename Compare>
void orderItems(std::vector<SortItem> &items, const Compare &compare)
{
    if (items.size() < 2)
        return;
    std::vector<std::pair<int, int>> ranges{{0, int(items.size()) - 1}};
    while (!ranges.empty()) {
        auto [left, right] = ranges.back();
        ranges.pop_back();
        do {
            int i = left;
            int j = right;
            const SortItem pivot = items[(left + right) / 2];
            do {
                while (i <= right && compare(items[i], pivot) < 0)
                    ++i;
                while (j >= left && compare(items[j], pivot) > 0)
                    --j;
                if (i <= j) {
                    std::swap(items[i], items[j]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (left < j)
                ranges.emplace_back(left, j);
            left = i;
        } while (left < right);
    }
}

template<typename T>
void assignRanks(std::vector<SortItem> &items,
                 const std::vector<T> &values,
                 const std::vector<char> &converts)
{
    std::vector<T> distinct;
    distinct.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (converts[i])
            distinct.push_back(values[i]);
    }
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (size_t i = 0; i < items.size(); ++i) {
        if (converts[i])
            items[i].rank = int(std::lower_bound(distinct.begin(), distinct.end(), values[i])
                                - distinct.begin());
    }
}

// Converts every key; true when all of them convert to values a double holds exactly
// (whole scores, dates), which then order the items by `value`. Otherwise ranks them.
bool convertKeys(std::vector<SortItem> &items, SortStyle style)
{
    std::vector<long double> values(items.size());
    std::vector<char> converts(items.size());
    bool all = true;
    bool fitDouble = true;
    for (size_t i = 0; i < items.size(); ++i) {
        converts[i] = style == SortStyle::Numeric
                              ? toExtended(items[i].key, &values[i])
                              : toDateTimeValue(keyText(items[i].key), &values[i]);
        items[i].value = static_cast<double>(values[i]);
        all = all && converts[i];
        fitDouble = fitDouble && static_cast<long double>(items[i].value) == values[i];
    }
    if (all && fitDouble)
        return true;
    // Values that double holds exactly order the same in double, which compares much faster
    // than extended precision.
    if (fitDouble)
        assignRanks(items, std::vector<double>(values.begin(), values.end()), converts);
    else
        assignRanks(items, values, converts);
    return false;
}

// Orders the items by `value`, equal values staying in row order. Sorted as small pairs of
// value and place: moving the whole items is most of a sort's time.
void sortByValue(std::vector<SortItem> &items, bool descending)
{
    struct Keyed
    {
        double value;
        int place;
    };
    std::vector<Keyed> keyed(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keyed[i] = {items[i].value, int(i)};
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const Keyed &a, const Keyed &b) {
        return descending ? a.value > b.value : a.value < b.value;
    });
    std::vector<SortItem> sorted;
    sorted.reserve(items.size());
    for (const Keyed &k : keyed)
        sorted.push_back(items[k.place]);
    items = std::move(sorted);
}

// Keys that compare consistently have one order, equal keys staying in row order: a stable
// sort finds it in n log n comparisons, and so it is exactly what the ordering procedure
// gives, which takes n² comparisons on some orders (with long keys sharing their start,
// seconds for 10,000 rows).
// The places are sorted rather than the items, which are costly to move.
template<typename KeyCompare>
void sortStably(std::vector<SortItem> &items, KeyCompare key, bool descending)
{
    std::vector<int> places(items.size());
    std::iota(places.begin(), places.end(), 0);
    std::stable_sort(places.begin(), places.end(), [&](int a, int b) {
        const int result = key(items[a], items[b]);
        return descending ? result > 0 : result < 0;
    });
    std::vector<SortItem> sorted;
    sorted.reserve(items.size());
    for (const int place : places)
        sorted.push_back(items[place]);
    items = std::move(sorted);
}

} // namespace

SortGrid::SortGrid(int colCount, int rowCount, int fixedCols, int fixedRows)
    : StringGrid(colCount, rowCount, fixedCols, fixedRows)
{
    rememberCell();
}

SortGrid::~SortGrid() = default;

void SortGrid::sortRows(int col, const SortOptions &options)
{
    // The keys are views of the cells: nothing writes to the grid until the rows move.
    m_sortedList.clear();
    const int first = fixedRows();
    std::vector<SortItem> items;
    items.reserve(std::max(rowCount() - first, 0));
    for (int r = first; r < rowCount(); ++r)
        items.push_back({cellView(col, r), r, -1, 0});
    QByteArray folded;
    if (!options.caseSensitive)
        folded = foldKeys(items);

    const bool descending = options.direction == SortDirection::Descending;
    switch (options.style) {
    case SortStyle::Numeric:
    case SortStyle::DateTime: {
        if (convertKeys(items, options.style)) {
            sortByValue(items, descending);
            break;
        }
        const auto byRank = [](const SortItem &a, const SortItem &b) {
            if (a.rank < 0 || b.rank < 0)
                return 0; // a key that does not convert equals every key
            return (a.rank > b.rank) - (a.rank < b.rank);
        };
        // Such a key breaks the consistency: then the procedure's own order counts.
        if (std::all_of(items.begin(), items.end(), [](const SortItem &i) { return i.rank >= 0; }))
            sortStably(items, byRank, descending);
        else
            orderItems(items, withTieBreak(byRank, descending));
        break;
    }
    case SortStyle::Custom: {
        const auto custom = [&options](const SortItem &a, const SortItem &b) {
            if (!options.compare)
                return 0;
            const int r = options.compare(keyText(a.key), keyText(b.key));
            return (r > 0) - (r < 0);
        };
        orderItems(items, withTieBreak(custom, descending));
        break;
    }
    default: {
        const auto bytes
                = [](const SortItem &a, const SortItem &b) { return compareBytes(a.key, b.key); };
        sortStably(items, bytes, descending);
        break;
    }
    }

    SortedList sources;
    sources.reserve(items.size());
    for (const SortItem &item : items)
        sources.push_back(item.source);
    m_sortedList = sources;
    permuteRows(sources);

    if (row() >= first) {
        const auto it = std::find(sources.begin(), sources.end(), row());
        if (it != sources.end())
            moveToCell(this->col(), first + int(it - sources.begin()));
    }
}

void SortGrid::permuteRows(const std::vector<int> &sources)
{
    // Row first + i receives columns 0 .. colCount-1 of row sources[i]; cells beyond the
    // column count stay in their own row.
    const int first = fixedRows();
    const int n = int(sources.size());
    const int cols = colCount();
    const std::span<GridRow> rows = rowsStorage(first, n);
    std::vector<GridRow> heads(n);
    std::vector<GridRow> tails;
    for (int i = 0; i < n; ++i) {
        if (rows[i].size() > cols) {
            tails.resize(n);
            tails[i] = rows[i].takeFrom(cols);
        }
        heads[i] = std::move(rows[i]);
    }
    for (int i = 0; i < n; ++i) {
        GridRow &cells = rows[i];
        cells = std::move(heads[sources[i] - first]);
        if (!tails.empty() && tails[i].size()) {
            cells.resize(cols);
            cells.append(tails[i]);
        }
    }
    notifyLayout();
}

SortStyle SortGrid::detectSortStyle(int col)
{
    bool numeric = true;
    bool date = true;
    for (int r = fixedRows(); r < rowCount() && (numeric || date); ++r) {
        const QByteArray text = keyText(cellView(col, r));
        if (numeric && !isNumber(text))
            numeric = false;
        if (date && !isDate(text))
            date = false;
    }
    if (numeric)
        return SortStyle::Numeric;
    return date ? SortStyle::DateTime : SortStyle::Alphabetic;
}

void SortGrid::updateScrollBars()
{
    // The core has no scroll bars: the view sizes them when the layout changes.
    notifyLayout();
}

void SortGrid::rememberCell()
{
    m_rememberedCol = col();
    m_rememberedRow = row();
    m_rememberedText = cell(col(), row());
}

void SortGrid::moveToCell(int col, int row)
{
    trySelect(std::max(col, fixedCols()), std::max(row, fixedRows()));
}

void SortGrid::clear()
{
    clearRows(0);
}

void SortGrid::clearRows(int fromRow)
{
    for (int r = fromRow; r < rowCount(); ++r) {
        GridRow &cells = rowStorage(r);
        cells.clearFirst(colCount());
        cells.setTag(0);
    }
    m_modified = false;
    notifyLayout();
}

void SortGrid::insertRow(int index)
{
    setRowCount(rowCount() + 1);
    moveRow(rowCount() - 1, index);
    clearRowTexts(index);
    setRowTag(index, 0);
    setRow(index);
    if (onRowInsert)
        onRowInsert(index);
}

void SortGrid::insertColumn(int index)
{
    setColCount(colCount() + 1);
    moveColumn(colCount() - 1, index);
    clearColTexts(index);
    setCol(index);
    if (onColumnInsert)
        onColumnInsert(index);
}

void SortGrid::deleteRow(int index)
{
    clearRowTexts(index);
    setRowTag(index, 0);
    deleteGridRow(index);
    if (onRowDelete)
        onRowDelete(index);
}

void SortGrid::deleteColumn(int index)
{
    clearColTexts(index);
    deleteGridColumn(index);
    if (onColumnDelete)
        onColumnDelete(index);
}

void SortGrid::swapRows(int a, int b)
{
    if (a < b) {
        moveRow(b, a);
        moveRow(a + 1, b);
    } else if (b < a) {
        moveRow(a, b);
        moveRow(b + 1, a);
    }
}

void SortGrid::swapColumns(int a, int b)
{
    if (a < b) {
        moveColumn(b, a);
        moveColumn(a + 1, b);
    } else if (b < a) {
        moveColumn(a, b);
        moveColumn(b + 1, a);
    }
}

int SortGrid::widthOf(const QByteArray &text) const
{
    // Without the view's font, a byte is taken as one average character.
    constexpr int averageCharWidth = 7;
    return textWidth ? textWidth(text) : int(text.size()) * averageCharWidth;
}

void SortGrid::autoSizeColumn(int col)
{
    int widest = 0;
    for (int r = 0; r < rowCount(); ++r)
        widest = std::max(widest, widthOf(cell(col, r)));
    setColWidth(col, widest + widthOf("x"));
}

void SortGrid::autoSizeColumns(bool includeFixed, int extraPixels)
{
    for (int c = includeFixed ? 0 : fixedCols(); c < colCount(); ++c) {
        autoSizeColumn(c);
        setColWidth(c, colWidth(c) + extraPixels);
    }
}

void SortGrid::sortByColumn(int col, SortOptions options)
{
    if (rowCount() <= fixedRows() + 1)
        return;
    if (onBeginSort)
        onBeginSort(col, options);
    if (options.style == SortStyle::Automatic)
        options.style = detectSortStyle(col);
    sortRows(col, options);
    if (onEndSort)
        onEndSort(col);
}

bool SortGrid::findText(const QByteArray &text, int *col, int *row)
{
    for (int c = 0; c < colCount(); ++c) {
        for (int r = 0; r < rowCount(); ++r) {
            if (equalIgnoringLetterCase(cellView(c, r), text)) {
                *col = c;
                *row = r;
                return true;
            }
        }
    }
    return false;
}

bool SortGrid::sortedListValid()
{
    if (int(m_sortedList.size()) == rowCount() - fixedRows())
        return true;
    m_sortedList.clear();
    return false;
}

void SortGrid::undoSort()
{
    if (!sortedListValid())
        return;
    // Row first + i came from row m_sortedList[i]: send every row back there.
    const int first = fixedRows();
    const int n = int(m_sortedList.size());
    std::vector<int> sources(n, -1);
    for (int i = 0; i < n; ++i) {
        const int source = m_sortedList[i] - first;
        if (source < 0 || source >= n || sources[source] >= 0) {
            m_sortedList.clear(); // the fixed rows changed since the sort
            return;
        }
        sources[source] = first + i;
    }
    const int current = row();
    const int target = current >= first ? m_sortedList[current - first] : -1;
    permuteRows(sources);
    m_sortedList.clear();
    if (target >= 0)
        moveToCell(col(), target);
}

void SortGrid::validateCell()
{
    const QByteArray now = cell(m_rememberedCol, m_rememberedRow);
    if (now != m_rememberedText) {
        m_modified = true;
        QByteArray text = now;
        if (onCellValidate)
            onCellValidate(m_rememberedCol, m_rememberedRow, text);
        if (text != now)
            setCell(m_rememberedCol, m_rememberedRow, text);
    }
    rememberCell();
}

void SortGrid::headerMouseUp(
        int col, int row, MouseButton button, bool modifiersHeld, bool hasFocus)
{
    if (!clickSorting || !hasFocus || modifiersHeld || fixedRows() < 1 || row < 0
        || row >= fixedRows())
        return;
    SortOptions options;
    options.style = SortStyle::Automatic;
    options.direction
            = button == MouseButton::Right ? SortDirection::Descending : SortDirection::Ascending;
    options.caseSensitive = true;
    if (onClickSort)
        onClickSort(col, row, options);
    if (onBusyBegin)
        onBusyBegin();
    try {
        sortByColumn(col, options);
    } catch (...) {
        if (onBusyEnd)
            onBusyEnd();
        throw;
    }
    if (onBusyEnd)
        onBusyEnd();
}

} // namespace velquon

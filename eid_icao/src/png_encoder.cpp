/*
 * Builds a PNG in memory from 8-bit samples. encodePng checks its arguments, then sends the
 * samples through three stages: pngFilterRows predicts each row from its neighbours, pngDeflate
 * replaces repeats by (length, distance) pairs, and pngWriteBlock codes these symbols with Huffman
 * codes fitted to each block. The last two stages share one PngBitWriter, which pngZlib creates
 * and frames with header and checksum. Bits and whole bytes go through separate paths in that
 * writer, so it must be aligned before bytes follow bits.
 */
#include "png_encoder.h"

#include "eid_errors.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

// The CRC-32 of PNG chunks (reflected polynomial 0xEDB88320), its table built once.
quint32 pngCrc(const QByteArray& bytes)
{
    // Entry n is the CRC register after shifting the byte n through eight steps, which lets the
    // loop below consume a whole byte at a time.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char b : bytes) c = table[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void pngPut32(QByteArray& out, quint32 v)
{
    out.append(char(v >> 24)).append(char((v >> 16) & 0xFF)).append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}

void pngChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    // The length counts the data alone, while the CRC covers the four type bytes and the data.
    pngPut32(out, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    pngPut32(out, pngCrc(typed));
}

int pngPaeth(int a, int b, int c)
{
    // Picks the neighbour closest to a + b - c, with ties going to a, then b. A decoder repeats
    // this choice, so the order must not change. For a = 50, b = 60, c = 52 the estimate is 58,
    // the gaps are 8, 2 and 6, and b wins.
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

// The filtered byte of filter f at position i of the row.
unsigned char pngFiltered(int f, const unsigned char* row, const unsigned char* above, qsizetype i, int bpp)
{
    const int x = row[i];
    // Stepping back bpp bytes reaches the same channel of the pixel to the left. The first pixel
    // has none and uses 0.
    const int a = i >= bpp ? row[i - bpp] : 0;
    const int b = above[i];
    const int c = i >= bpp ? above[i - bpp] : 0;
    switch (f) {
    // The cast keeps differences modulo 256, so 3 - 5 becomes 254 and a decoder gets 3 back by
    // adding 5 modulo 256.
    case 1: return static_cast<unsigned char>(x - a);
    case 2: return static_cast<unsigned char>(x - b);
    case 3: return static_cast<unsigned char>(x - ((a + b) >> 1));
    case 4: return static_cast<unsigned char>(x - pngPaeth(a, b, c));
    default: return static_cast<unsigned char>(x);
    }
}

// Filters every row with the filter whose bytes, read as signed, sum smallest; ties keep the
// lower filter number.
QByteArray pngFilterRows(int width, int height, int channels, const QByteArray& samples)
{
    const qsizetype stride = qsizetype(width) * channels;
    QByteArray out;
    out.reserve((stride + 1) * height);
    // Stands in for the row above the first one, so pngFiltered needs no special case.
    const std::vector<unsigned char> zeros(size_t(stride), 0);
    const auto* data = reinterpret_cast<const unsigned char*>(samples.constData());
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + stride * y;
        const unsigned char* above = y == 0 ? zeros.data() : row - stride;
        int best = 0;
        // -1 means that no filter has been measured yet, so filter 0 is always summed to the end.
        qint64 bestCost = -1;
        for (int f = 0; f < 5; ++f) {
            qint64 cost = 0;
            bool out_of_race = false;
            for (qsizetype i = 0; i < stride; ++i) {
                const int v = pngFiltered(f, row, above, i, channels);
                // Distance from zero when the byte is read as signed: 254 stands for -2 and costs
                // 2.
                cost += v <= 127 ? v : 256 - v;
                // The cost can only grow, so a filter that has reached the best sum is dropped
                // early. Equality counts as lost, which keeps the lower number on ties.
                if (bestCost >= 0 && cost >= bestCost) {
                    out_of_race = true;
                    break;
                }
            }
            if (bestCost < 0 || (!out_of_race && cost < bestCost)) {
                best = f;
                bestCost = cost;
            }
        }
        out.append(char(best));
        for (qsizetype i = 0; i < stride; ++i) out.append(char(pngFiltered(best, row, above, i, channels)));
    }
    return out;
}

// Bits least significant first, as DEFLATE wants them; the output in 64 KiB pieces.
class PngBitWriter
{
public:
    void put(quint32 value, int bits)
    {
        // The value is not masked, so it must fit in `bits`; higher bits would spill into what
        // follows. At most 7 bits are pending on entry. Putting 1 in one bit and then 2 in two
        // bits leaves 1 | 2 << 1 = 5 with three bits pending.
        _buffer |= quint64(value) << _count;
        _count += bits;
        while (_count >= 8) {
            byte(char(_buffer & 0xFF));
            _buffer >>= 8;
            _count -= 8;
        }
    }
    void alignToByte()
    {
        if (_count > 0) put(0, 8 - _count);
    }
    // Appends straight to the output, past _buffer. Called from outside while bits are pending, it
    // would place the byte ahead of them, so alignToByte comes first.
    void byte(char b)
    {
        if (_piece.size() == pieceSize) {
            _pieces.push_back(std::move(_piece));
            _piece = QByteArray();
        }
        if (_piece.isEmpty()) _piece.reserve(pieceSize);
        _piece.append(b);
    }
    QByteArray take()
    {
        // Bits still waiting in _buffer are not included, so the writer must be aligned before
        // this call.
        qsizetype total = _piece.size();
        for (const QByteArray& p : _pieces) total += p.size();
        QByteArray out;
        out.reserve(total);
        for (const QByteArray& p : _pieces) out.append(p);
        out.append(_piece);
        return out;
    }

private:
    static constexpr qsizetype pieceSize = 65536;
    quint64 _buffer = 0;
    int _count = 0;
    std::vector<QByteArray> _pieces;
    QByteArray _piece;
};

// The length and distance codes of DEFLATE, built once by rule.
struct PngCodes
{
    // Indexed by the length code minus 257 and by the distance code: the smallest value a code
    // covers, and how many extra bits select a value above it.
    std::array<int, 29> lengthBase{}, lengthExtra{};
    std::array<int, 30> distanceBase{}, distanceExtra{};
    std::array<quint8, 259> lengthCode{};   // by length
    std::array<quint8, 512> distanceCode{}; // by distance, see distanceCodeOf

    static const PngCodes& get()
    {
        static const PngCodes codes;
        return codes;
    }
    // Distances to 256 have a slot each, and longer ones share a slot per 128. This is exact
    // because codes from distance 257 on carry at least 7 extra bits. Distance 300 uses slot 256 +
    // (299 >> 7) = 258, which holds code 16 for 257 to 384.
    int distanceCodeOf(int d) const { return distanceCode[size_t(d <= 256 ? d - 1 : 256 + ((d - 1) >> 7))]; }

private:
    PngCodes()
    {
        int base = 3;
        for (int i = 0; i < 28; ++i) {
            lengthExtra[size_t(i)] = i < 8 ? 0 : (i - 4) / 4;
            lengthBase[size_t(i)] = base;
            // The last range would run from 227 to 258, but 258 has its own code without extra
            // bits, set after the loop. Hence the stop below 258.
            for (int l = base; l < base + (1 << lengthExtra[size_t(i)]) && l < 258; ++l) lengthCode[size_t(l)] = quint8(i);
            base += 1 << lengthExtra[size_t(i)];
        }
        lengthBase[28] = 258;
        lengthExtra[28] = 0;
        lengthCode[258] = 28;
        base = 1;
        for (int k = 0; k < 30; ++k) {
            distanceExtra[size_t(k)] = k < 4 ? 0 : (k - 2) / 2;
            distanceBase[size_t(k)] = base;
            for (int d = base; d < base + (1 << distanceExtra[size_t(k)]); ++d)
                distanceCode[size_t(d <= 256 ? d - 1 : 256 + ((d - 1) >> 7))] = quint8(k);
            base += 1 << distanceExtra[size_t(k)];
        }
    }
};

// One literal (distance 0) or one (length, distance) pair.
struct PngSymbol
{
    // A byte 0 to 255 when distance is 0, otherwise a match length from 3 to 258.
    quint16 value;
    quint16 distance;
};

// Code lengths of at most `limit` bits: a Huffman tree of two queues, the frequencies halved
// until the deepest leaf fits.
std::vector<int> pngCodeLengths(std::vector<quint32> frequencies, int limit)
{
    std::vector<int> lengths(frequencies.size(), 0);
    for (;;) {
        std::vector<int> leaves;
        for (size_t i = 0; i < frequencies.size(); ++i)
            if (frequencies[i] > 0) leaves.push_back(int(i));
        if (leaves.empty()) return lengths;
        // A lone symbol would sit at the root with depth 0, and a code of no bits could not be
        // written, so it gets one bit.
        if (leaves.size() == 1) {
            lengths[size_t(leaves[0])] = 1;
            return lengths;
        }
        // Being stable, the sort orders equal frequencies by symbol number, so the same input
        // gives the same lengths.
        std::stable_sort(leaves.begin(), leaves.end(), [&](int a, int b) { return frequencies[size_t(a)] < frequencies[size_t(b)]; });
        const size_t n = leaves.size();
        // Nodes 0..n-1 are the sorted leaves, n.. the inner nodes in the order made.
        std::vector<quint64> weight(2 * n - 1);
        std::vector<int> parent(2 * n - 1, -1);
        for (size_t i = 0; i < n; ++i) weight[i] = frequencies[size_t(leaves[i])];
        // Leaves are sorted and inner nodes are made in non-decreasing weight, so the lightest
        // free node is at the front of one of the two queues. Frequencies 1, 1, 2, 4 give lengths
        // 3, 3, 2, 1.
        size_t nextLeaf = 0, nextInner = n, made = n;
        const auto lightest = [&] {
            // An inner node goes before a leaf only when it is strictly lighter.
            if (nextInner < made && (nextLeaf >= n || weight[nextInner] < weight[nextLeaf])) return nextInner++;
            return nextLeaf++;
        };
        while (made < 2 * n - 1) {
            const size_t a = lightest(), b = lightest();
            weight[made] = weight[a] + weight[b];
            parent[a] = parent[b] = int(made);
            ++made;
        }
        std::vector<int> depth(2 * n - 1, 0);
        int deepest = 0;
        // A parent is made after its children and has a higher index, so walking downwards finds
        // its depth already set.
        for (size_t i = 2 * n - 1; i-- > 0;) {
            if (parent[i] >= 0) depth[i] = depth[size_t(parent[i])] + 1;
            if (i < n) deepest = std::max(deepest, depth[i]);
        }
        if (deepest <= limit) {
            for (size_t i = 0; i < n; ++i) lengths[size_t(leaves[i])] = depth[i];
            return lengths;
        }
        // Halving flattens the tree, and the | 1 keeps a used symbol from dropping to 0 and losing
        // its code: 1000 becomes 501, 3 becomes 1. Repeated often enough, all weights reach 1 and
        // the tree is balanced, at most 9 deep for 286 symbols, so the loop ends.
        for (quint32& f : frequencies)
            if (f > 0) f = (f >> 1) | 1;
    }
}

// Canonical codes, each with its bits reversed for the least-significant-first writer.
std::vector<quint32> pngCanonicalCodes(const std::vector<int>& lengths)
{
    std::array<int, 16> count{};
    for (int l : lengths) ++count[size_t(l)];
    // Unused symbols take no code, so they must not shift the first code of length 1.
    count[0] = 0;
    std::array<quint32, 16> next{};
    quint32 code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        // The first code of each length follows the last one of the length before, extended by a
        // bit. Lengths 2, 1, 3, 3 give the codes 10, 0, 110, 111, stored reversed as 1, 0, 3, 7.
        code = (code + quint32(count[size_t(bits) - 1])) << 1;
        next[size_t(bits)] = code;
    }
    std::vector<quint32> codes(lengths.size(), 0);
    for (size_t i = 0; i < lengths.size(); ++i) {
        const int l = lengths[i];
        if (l == 0) continue;
        const quint32 c = next[size_t(l)]++;
        quint32 reversed = 0;
        for (int b = 0; b < l; ++b) reversed |= ((c >> b) & 1) << (l - 1 - b);
        codes[i] = reversed;
    }
    return codes;
}

// One block with dynamic Huffman codes.
void pngWriteBlock(PngBitWriter& out, const std::vector<PngSymbol>& symbols, bool final)
{
    const PngCodes& codes = PngCodes::get();
    std::vector<quint32> literalFrequencies(286, 0), distanceFrequencies(30, 0);
    for (const PngSymbol& s : symbols) {
        if (s.distance == 0) {
            ++literalFrequencies[s.value];
        } else {
            ++literalFrequencies[size_t(257 + codes.lengthCode[s.value])];
            ++distanceFrequencies[size_t(codes.distanceCodeOf(s.distance))];
        }
    }
    // The end-of-block symbol 256 occurs once in every block, so the literal code is never empty,
    // even without symbols.
    ++literalFrequencies[256];
    const std::vector<int> literalLengths = pngCodeLengths(literalFrequencies, 15);
    std::vector<int> distanceLengths = pngCodeLengths(distanceFrequencies, 15);
    // A decoder wants at least two distance codes.
    int used = 0;
    for (int l : distanceLengths) used += l > 0;
    if (used == 0) {
        // The added codes are never used by a symbol. Together with a lone used code, which
        // already has length 1, they make a complete pair of one-bit codes.
        distanceLengths[0] = distanceLengths[1] = 1;
    } else if (used == 1) {
        if (distanceLengths[0] > 0) distanceLengths[1] = 1;
        else distanceLengths[0] = 1;
    }
    const std::vector<quint32> literalCodes = pngCanonicalCodes(literalLengths), distanceCodes = pngCanonicalCodes(distanceLengths);

    // Trailing unused codes are not sent. Symbol 256 always has a length, so at least 257 entries
    // remain.
    int hlit = 286;
    while (hlit > 257 && literalLengths[size_t(hlit) - 1] == 0) --hlit;
    int hdist = 30;
    while (hdist > 1 && distanceLengths[size_t(hdist) - 1] == 0) --hdist;

    // Both length lists as one sequence, in runs of equal values.
    std::vector<int> sequence(literalLengths.begin(), literalLengths.begin() + hlit);
    sequence.insert(sequence.end(), distanceLengths.begin(), distanceLengths.begin() + hdist);
    struct Run
    {
        int symbol, extra, extraBits;
    };
    std::vector<Run> runs;
    // A run may cross from the literal lengths into the distance lengths, since DEFLATE treats
    // them as one list.
    for (size_t i = 0; i < sequence.size();) {
        const int value = sequence[i];
        size_t end = i;
        while (end < sequence.size() && sequence[end] == value) ++end;
        int left = int(end - i);
        if (value != 0) {
            // Symbol 16 repeats the previous length, so the first is sent plainly. Nine 5s become
            // 5, a repeat of 6 (extra 3), then 5, 5.
            runs.push_back({value, 0, 0});
            --left;
            while (left > 2) {
                const int n = std::min(6, left);
                runs.push_back({16, n - 3, 2});
                left -= n;
            }
            for (; left > 0; --left) runs.push_back({value, 0, 0});
        } else {
            // Symbol 18 covers 11 to 138 zeros and 17 covers 3 to 10. A run of 150 becomes 138
            // (extra 127) and 12 (extra 1).
            while (left > 10) {
                const int n = std::min(138, left);
                runs.push_back({18, n - 11, 7});
                left -= n;
            }
            if (left >= 3) {
                runs.push_back({17, left - 3, 3});
            } else {
                for (; left > 0; --left) runs.push_back({0, 0, 0});
            }
        }
        i = end;
    }
    std::vector<quint32> runFrequencies(19, 0);
    for (const Run& r : runs) ++runFrequencies[size_t(r.symbol)];
    // These lengths are written in 3 bits each, hence the limit of 7.
    const std::vector<int> runLengths = pngCodeLengths(runFrequencies, 7);
    const std::vector<quint32> runCodes = pngCanonicalCodes(runLengths);
    // The order DEFLATE prescribes for sending these lengths. Unused ones at its end are cut, down
    // to four.
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int hclen = 19;
    while (hclen > 4 && runLengths[size_t(order[hclen - 1])] == 0) --hclen;

    // One bit marks the last block, and the type 2 announces dynamic codes. The three counts
    // follow, less their minimum of 257, 1 and 4.
    out.put(final ? 1 : 0, 1);
    out.put(2, 2);
    out.put(quint32(hlit - 257), 5);
    out.put(quint32(hdist - 1), 5);
    out.put(quint32(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i) out.put(quint32(runLengths[size_t(order[i])]), 3);
    for (const Run& r : runs) {
        out.put(runCodes[size_t(r.symbol)], runLengths[size_t(r.symbol)]);
        if (r.extraBits) out.put(quint32(r.extra), r.extraBits);
    }
    for (const PngSymbol& s : symbols) {
        if (s.distance == 0) {
            out.put(literalCodes[s.value], literalLengths[s.value]);
            continue;
        }
        // A decoder expects length code, length extra, distance code, distance extra. Length 20 at
        // distance 300 is sent as code 269 with extra 1 in 2 bits, then code 16 with extra 43 in 7
        // bits.
        const int lc = codes.lengthCode[s.value];
        out.put(literalCodes[size_t(257 + lc)], literalLengths[size_t(257 + lc)]);
        if (codes.lengthExtra[size_t(lc)]) out.put(quint32(s.value - codes.lengthBase[size_t(lc)]), codes.lengthExtra[size_t(lc)]);
        const int dc = codes.distanceCodeOf(s.distance);
        out.put(distanceCodes[size_t(dc)], distanceLengths[size_t(dc)]);
        if (codes.distanceExtra[size_t(dc)]) out.put(quint32(s.distance - codes.distanceBase[size_t(dc)]), codes.distanceExtra[size_t(dc)]);
    }
    out.put(literalCodes[256], literalLengths[256]);
}

// DEFLATE with hash chains (no lazy matching), 32768 symbols per block.
void pngDeflate(PngBitWriter& out, const QByteArray& raw)
{
    constexpr int window = 32768, chainLimit = 16, maxLength = 258;
    const auto* b = reinterpret_cast<const unsigned char*>(raw.constData());
    const qsizetype n = raw.size();
    // head holds the latest position for each hash, and prev links a position, taken modulo 32768,
    // to the one before it with the same hash; -1 ends a chain.
    std::vector<qsizetype> head(window, -1), prev(window, -1);
    const auto hash = [b](qsizetype p) { return ((b[p] << 10) ^ (b[p + 1] << 5) ^ b[p + 2]) & 0x7FFF; };
    const auto enter = [&](qsizetype p) {
        // The hash reads three bytes, so the last two positions are never entered.
        if (n - p < 3) return;
        const int h = hash(p);
        prev[size_t(p & 0x7FFF)] = head[size_t(h)];
        head[size_t(h)] = p;
    };
    std::vector<PngSymbol> symbols;
    symbols.reserve(window);
    for (qsizetype p = 0; p < n;) {
        int bestLength = 0, bestDistance = 0;
        if (n - p >= 3) {
            const int longest = int(std::min<qsizetype>(maxLength, n - p));
            qsizetype candidate = head[size_t(hash(p))];
            for (int visited = 0; candidate >= 0 && visited < chainLimit; ++visited) {
                // Chains lead to ever older positions, so the first one too far back ends the
                // search. Within this distance the candidate's slot in prev has not been reused.
                if (p - candidate > window - 1) break;
                // A candidate can only beat the best match if it also agrees at the byte just past
                // it. Stopping at `longest` keeps this index inside the data.
                if (b[candidate + bestLength] == b[p + bestLength]) {
                    // The match may run past p into the bytes it is producing: ten equal bytes at
                    // the start become one literal and a match of length 9 at distance 1.
                    int length = 0;
                    while (length < longest && b[candidate + length] == b[p + length]) ++length;
                    if (length > bestLength) {
                        bestLength = length;
                        bestDistance = int(p - candidate);
                        if (length == longest) break;
                    }
                }
                const qsizetype next = prev[size_t(candidate & 0x7FFF)];
                if (next >= candidate) break;
                candidate = next;
            }
        }
        if (bestLength < 3) {
            symbols.push_back({b[p], 0});
            enter(p);
            ++p;
        } else {
            symbols.push_back({quint16(bestLength), quint16(bestDistance)});
            // Positions inside the match are entered too, so later data can match from the middle
            // of it.
            for (qsizetype q = p; q < p + bestLength; ++q) enter(q);
            p += bestLength;
        }
        // head and prev are kept across blocks, so matches can reach back into an earlier block.
        if (symbols.size() == size_t(window)) {
            pngWriteBlock(out, symbols, false);
            symbols.clear();
        }
    }
    // Written even when no symbols are left, because the stream must end with a block marked
    // final.
    pngWriteBlock(out, symbols, true);
}

// The zlib stream of the filtered rows: header, DEFLATE data, Adler-32.
QByteArray pngZlib(const QByteArray& raw)
{
    PngBitWriter out;
    out.byte(char(0x78));
    out.byte(char(0x9C));
    pngDeflate(out, raw);
    // The checksum is written as whole bytes, so the last partial byte has to be flushed first.
    out.alignToByte();
    quint32 a = 1, s = 0;
    qsizetype sinceReduced = 0;
    for (const char c : raw) {
        a += static_cast<unsigned char>(c);
        s += a;
        // 5552 bytes is the longest stretch after which s still fits in 32 bits, so the costly
        // remainder is taken only that often.
        if (++sinceReduced == 5552) {
            a %= 65521;
            s %= 65521;
            sinceReduced = 0;
        }
    }
    a %= 65521;
    s %= 65521;
    const quint32 adler = s << 16 | a;
    for (int shift = 24; shift >= 0; shift -= 8) out.byte(char((adler >> shift) & 0xFF));
    return out.take();
}

} // namespace

QByteArray encodePng(int width, int height, int channels, const QByteArray& samples)
{
    if (channels < 1 || channels > 4) throw EidArgumentError(QStringLiteral("channels"), QStringLiteral("1 to 4"), QString::number(channels));
    if (width < 0 || height < 0) throw EidArgumentError(QStringLiteral("width"), QStringLiteral("Not negative"));
    // Widened before multiplying, so width × height does not overflow int. pngFilterRows relies on
    // the size matching, as it reads the samples through a raw pointer.
    const qint64 expected = qint64(width) * height * channels;
    if (samples.size() != expected)
        throw EidArgumentError(QStringLiteral("samples"), QStringLiteral("Expected %1 samples").arg(expected));

    // Indexed by channel count: grey 0, grey with alpha 4, RGB 2, RGBA 6. Entry 0 is never
    // reached.
    static const int colourTypes[5] = {0, 0, 4, 2, 6};
    QByteArray header;
    pngPut32(header, quint32(width));
    pngPut32(header, quint32(height));
    // Bit depth 8 and the colour type, then zeros for the compression method, the filter method
    // and no interlacing.
    header.append(char(8)).append(char(colourTypes[channels])).append('\0').append('\0').append('\0');

    QByteArray out = QByteArray::fromHex("89504E470D0A1A0A");
    pngChunk(out, "IHDR", header);
    pngChunk(out, "IDAT", pngZlib(pngFilterRows(width, height, channels, samples)));
    pngChunk(out, "IEND", {});
    return out;
}

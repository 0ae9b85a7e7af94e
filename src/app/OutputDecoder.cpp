/*
 * Each chunk is decoded in three steps. The bytes held back from the last chunk are put in front
 * of it. A trailing incomplete sequence, or a trailing CR, is held back again. The rest is
 * repaired byte by byte and its line ends are made LF. pending_ is the only state kept between
 * calls, so one decoder serves one stream, fed in order.
 */
#include "app/OutputDecoder.h"

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// Length of the sequence that a lead byte announces, 0 for a byte that cannot start one.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Whether byte `index` (from 1) of a sequence is a valid continuation, including the limits
// that rule out overlong forms, surrogates and code points above U+10FFFF.
bool ValidContinuation(unsigned char lead, size_t index, unsigned char byte) {
    if ((byte & 0xC0) != 0x80) {
        return false;
    }
    if (index != 1) {
        return true;
    }
    // Only the second byte has tighter limits. After E0 it must be at least A0 (no overlong form),
    // and after ED at most 9F (no surrogate). After F0 it must be at least 90, and after F4 at
    // most 8F (nothing above U+10FFFF).
    switch (lead) {
    case 0xE0:
        return byte >= 0xA0;
    case 0xED:
        return byte <= 0x9F;
    case 0xF0:
        return byte >= 0x90;
    case 0xF4:
        return byte <= 0x8F;
    default:
        return true;
    }
}

// Number of bytes at the end of `data` that begin a sequence which the next chunk may complete.
size_t IncompleteTail(std::string_view data) {
    // At most 3 bytes are examined, since a held tail is always shorter than the longest, 4-byte,
    // sequence. Example: data ending E2 82. Back 1 is a continuation byte; back 2 is the lead E2,
    // which needs 3 bytes, more than 2, and 82 is valid after it, so 2 bytes are held.
    const size_t limit = data.size() < 3 ? data.size() : 3;
    for (size_t back = 1; back <= limit; ++back) {
        const auto lead = static_cast<unsigned char>(data[data.size() - back]);
        if ((lead & 0xC0) == 0x80) {
            continue;
        }
        const size_t need = SequenceLength(lead);
        // A sequence that fits in the bytes behind its lead is already complete or broken, so
        // nothing is held.
        if (need <= back) {
            return 0;
        }
        for (size_t i = 1; i < back; ++i) {
            if (!ValidContinuation(lead, i,
                                   static_cast<unsigned char>(data[data.size() - back + i]))) {
                return 0;
            }
        }
        return back;
    }
    return 0;
}

void AppendCleanUtf8(std::string& out, std::string_view data) {
    size_t i = 0;
    while (i < data.size()) {
        const auto lead = static_cast<unsigned char>(data[i]);
        const size_t need = SequenceLength(lead);
        // good counts the valid bytes of the sequence at i. A broken sequence becomes a single
        // U+FFFD for those bytes, and decoding resumes at the byte that broke it. Example: E2 82
        // 41 gives U+FFFD followed by 41.
        size_t good = need == 0 ? 0 : 1;
        while (good > 0 && good < need && i + good < data.size() &&
               ValidContinuation(lead, good, static_cast<unsigned char>(data[i + good]))) {
            ++good;
        }
        if (need != 0 && good == need) {
            out.append(data.substr(i, need));
            i += need;
        } else {
            out.append(Replacement);
            i += good > 0 ? good : 1;
        }
    }
}

std::string NormaliseLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

std::string TOutputDecoder::Decode(std::string_view chunk) {
    std::string data = std::move(pending_);
    pending_.clear();
    data.append(chunk);
    size_t keep = IncompleteTail(data);
    // A chunk ending in CR is held back too, since the next chunk may start with the LF of the
    // same CR LF. Without this the pair would become two line breaks.
    if (keep == 0 && !data.empty() && data.back() == '\r') {
        keep = 1;
    }
    pending_ = data.substr(data.size() - keep);
    data.resize(data.size() - keep);
    std::string clean;
    clean.reserve(data.size());
    AppendCleanUtf8(clean, data);
    return NormaliseLineEnds(clean);
}

std::string TOutputDecoder::Flush() {
    std::string data = std::move(pending_);
    pending_.clear();
    std::string clean;
    AppendCleanUtf8(clean, data);
    return NormaliseLineEnds(clean);
}

#include "numbers/answer.h"

#include "numbers/conversion.h"

namespace korvanex {

namespace {

constexpr char blank = ' ';
constexpr char quote = '"';

std::size_t skip_blanks(std::string_view line, std::size_t from) {
    const std::size_t next = line.find_first_not_of(blank, from);
    return next == std::string_view::npos ? line.size() : next;
}

// Everything after the opening mark up to the closing one (or the end);
// only blanks may follow the closing mark.
std::optional<std::string> quoted_text(std::string_view line, std::size_t opening) {
    const std::size_t closing = line.find(quote, opening + 1);
    if (closing == std::string_view::npos) return std::string(line.substr(opening + 1));
    if (skip_blanks(line, closing + 1) != line.size()) return std::nullopt;
    return std::string(line.substr(opening + 1, closing - opening - 1));
}

// Up to the first comma, which makes the answer unacceptable; trailing
// blanks are dropped.
std::optional<std::string> plain_text(std::string_view line, std::size_t start) {
    if (line.find(',', start) != std::string_view::npos) return std::nullopt;
    const std::size_t last = line.find_last_not_of(blank);
    if (last == std::string_view::npos || last < start) return std::string();
    return std::string(line.substr(start, last + 1 - start));
}

}  // namespace

std::optional<Real> convert_number_answer(std::string_view line, ErrorLocation location) {
    const Conversion conversion = to_real(line, NumberSource::answer, location);
    if (skip_blanks(line, conversion.end) != line.size()) return std::nullopt;
    return conversion.value;
}

std::optional<std::string> convert_text_answer(std::string_view line) {
    const std::size_t start = skip_blanks(line, 0);
    if (start < line.size() && line[start] == quote) return quoted_text(line, start);
    return plain_text(line, start);
}

}  // namespace korvanex

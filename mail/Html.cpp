/*
 * Parses the markup into a libxml2 tree and walks it depth first, writing text as it goes. The
 * renderer chooses by element name what is dropped, broken or set apart, and the writer holds back
 * white space and merges line breaks, so nested elements can each ask for their own spacing. A
 * link compares its address with what its children have just written, so the children must be
 * rendered first. The finished text is taken once, after the walk.
 */
#include "mail/Html.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>

namespace scrivette::mail {

namespace {

bool Named(const xmlNode* node, const char* name) {
    return node->name && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool NamedAny(const xmlNode* node, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (Named(node, name)) return true;
    return false;
}

// A missing attribute and an empty one both give an empty string. xmlGetProp hands back an
// allocated copy, which is freed here once the text is taken.
std::string Attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// A no-break space is not among these, so it reaches the text and never collapses.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The text as it is written: breaks and white space collapse as a browser
// lays them out.
class TextWriter {
public:
    // Text of an element: white space runs become one space (in <pre> the
    // text stays as it is).
    void Write(std::string_view text, bool pre) {
        for (char c : text) {
            if (pre) {
                // CR LF becomes LF here; outside <pre> a CR already counts as white space.
                if (c == '\r') continue;
                Put(c);
            } else if (IsSpace(c)) {
                space_ = true;
            } else {
                // A space is written only when a visible character follows on the same line. The
                // flag outlives the call, so white space split over two text nodes still gives one
                // space.
                if (space_ && !AtLineStart()) Put(' ');
                space_ = false;
                Put(c);
            }
        }
    }
    // At least breaks line breaks at the end (1: a new line, 2: an empty
    // line between); nothing at the text's start.
    void Break(int breaks) {
        // White space before a break would otherwise indent the next line.
        space_ = false;
        if (out_.empty()) return;
        int have = 0;
        // Line ends already there count towards the request, so closing blocks do not add up:
        // after "x", a closing p asks for 2 and appends 2, then its div asks for 1, finds 1 and
        // appends none.
        for (auto it = out_.rbegin(); it != out_.rend() && *it == '\n' && have < breaks; ++it)
            ++have;
        out_.append(static_cast<std::size_t>(breaks - have), '\n');
    }
    void Tab() {
        space_ = false;
        Put('\t');
    }
    bool AtLineStart() const { return out_.empty() || out_.back() == '\n'; }
    std::string Take() {
        while (!out_.empty() && out_.back() == '\n') out_.pop_back();
        // Text without content stays empty instead of becoming a single line end.
        if (!out_.empty()) out_ += '\n';
        return std::move(out_);
    }
    std::size_t Size() const { return out_.size(); }
    std::string_view Since(std::size_t start) const { return std::string_view(out_).substr(start); }

private:
    void Put(char c) { out_ += c; }
    std::string out_;
    bool space_ = false;
};

constexpr int kMaxDepth = 256;  // deeper markup is read as its text only

class Renderer {
public:
    std::string Render(const xmlNode* root) {
        Children(root, false, 0);
        return out_.Take();
    }

private:
    void Children(const xmlNode* node, bool pre, int depth) {
        for (const xmlNode* child = node->children; child; child = child->next)
            Node(child, pre, depth + 1);
    }

    void Node(const xmlNode* node, bool pre, int depth) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (node->content) out_.Write(reinterpret_cast<const char*>(node->content), pre);
            return;
        }
        if (node->type != XML_ELEMENT_NODE) return;
        if (NamedAny(node, {"script", "style", "head", "title", "noscript", "template"})) return;
        if (depth > kMaxDepth) {
            // From depth 257 on, elements give no breaks, tabs, addresses or alternative text.
            // Scripts and styles are still dropped, as that test comes first.
            Children(node, pre, depth);
            return;
        }
        if (Named(node, "br")) {
            out_.Write("", pre);
            out_.Break(1);
            return;
        }
        if (Named(node, "img")) {
            out_.Write(Attribute(node, "alt"), false);
            return;
        }
        if (Named(node, "hr")) {
            out_.Break(1);
            out_.Write("----------", false);
            out_.Break(1);
            return;
        }
        if (NamedAny(node, {"td", "th"})) {
            // The row has just broken the line, so its first cell gets no tab.
            if (!out_.AtLineStart()) out_.Tab();
            Children(node, pre, depth);
            return;
        }
        if (Named(node, "a")) {
            Link(node, pre, depth);
            return;
        }
        const bool paragraph = NamedAny(node, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol",
                                               "dl", "table", "blockquote", "pre"});
        const bool block =
            paragraph || NamedAny(node, {"div", "li", "tr", "dt", "dd", "section", "article",
                                         "header", "footer", "nav", "aside", "address", "form",
                                         "center", "caption", "main", "figure", "fieldset"});
        const int breaks = paragraph ? 2 : 1;
        if (block) out_.Break(breaks);
        // Once inside <pre>, all descendants keep their white space.
        Children(node, pre || Named(node, "pre"), depth);
        if (block) out_.Break(breaks);
    }

    // The text of <a href="/help">Help</a> becomes "Help [/help]", while a link to "mailto:x" with
    // the text "x" stays "x".
    void Link(const xmlNode* node, bool pre, int depth) {
        const std::size_t start = out_.Size();
        Children(node, pre, depth);
        std::string href = Attribute(node, "href");
        if (href.empty() || href.starts_with('#') || href.starts_with("javascript:")) return;
        // A space held back before the link is written with the link's first character, so it
        // falls behind start and has to be trimmed before comparing. The view points into the
        // writer's buffer and must not be used after the next write.
        std::string_view text = out_.Since(start);
        while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
        std::string_view address = href;
        if (address.starts_with("mailto:")) address.remove_prefix(7);
        if (text == address || text == href) return;
        out_.Write(" [" + href + "]", false);
    }

    TextWriter out_;
};

}  // namespace

std::string HtmlToText(std::string_view html) {
    // The parser takes the size as an int, so a larger input gives no text rather than a wrapped
    // size.
    if (html.empty() || html.size() > static_cast<std::size_t>(INT_MAX)) return {};
    // The parser's globals once, before threads that read ahead use it.
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialised;
    // Faulty markup is repaired without messages on the error stream, and the parser may not fetch
    // anything from the network.
    const int options =
        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options),
        xmlFreeDoc);
    if (!document) return {};
    // libxml2 lays out a document's leading fields like a node's, so it can serve as the root;
    // only its child list is read.
    return Renderer().Render(reinterpret_cast<const xmlNode*>(document.get()));
}

}  // namespace scrivette::mail

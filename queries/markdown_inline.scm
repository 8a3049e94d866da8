; Inline text, after the published Markdown inline query: where both capture the same node,
; these names win.

(emphasis) @markup.italic
(strong_emphasis) @markup.bold
(strikethrough) @markup.strikethrough
(code_span) @markup.raw.inline
(emphasis_delimiter) @markup.punctuation
(code_span_delimiter) @markup.raw.delimiter
[(link_destination) (uri_autolink)] @markup.link.url
[(link_label) (link_text)] @markup.link.text
(link_title) @markup.link.title
(image_description) @markup.image

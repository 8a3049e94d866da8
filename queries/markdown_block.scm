; Block structure, after the published Markdown block query: where both capture the same node,
; these names win.

(atx_heading (atx_h1_marker) @markup.heading.marker.1 (inline) @markup.heading.1)
(atx_heading (atx_h2_marker) @markup.heading.marker.2 (inline) @markup.heading.2)
(atx_heading (atx_h3_marker) @markup.heading.marker.3 (inline) @markup.heading.3)
(atx_heading (atx_h4_marker) @markup.heading.marker.4 (inline) @markup.heading.4)
(atx_heading (atx_h5_marker) @markup.heading.marker.5 (inline) @markup.heading.5)
(atx_heading (atx_h6_marker) @markup.heading.marker.6 (inline) @markup.heading.6)
(setext_heading (paragraph) @markup.heading.1 (setext_h1_underline) @markup.heading.marker.1)
(setext_heading (paragraph) @markup.heading.2 (setext_h2_underline) @markup.heading.marker.2)
(indented_code_block) @markup.raw.block
(fenced_code_block) @markup.raw.block
(code_fence_content) @markup.raw.block
(fenced_code_block_delimiter) @markup.raw.delimiter
(link_destination) @markup.link.url
(link_label) @markup.link.label
(link_title) @markup.link.title
[
  (list_marker_plus)
  (list_marker_minus)
  (list_marker_star)
  (list_marker_dot)
  (list_marker_parenthesis)
] @markup.list.marker
(task_list_marker_checked) @markup.list.checked
(task_list_marker_unchecked) @markup.list.unchecked
(block_quote_marker) @markup.quote
(thematic_break) @markup.rule
["|" (pipe_table_delimiter_cell)] @markup.table.delimiter

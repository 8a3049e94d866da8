; Dotenv files, read with the Bash grammar. Only assignments, comments and substitutions are
; coloured: a bare word in such a file is a value, not a command.

(variable_assignment name: (variable_name) @property)
(variable_assignment value: (_) @string)
(comment) @comment
[(expansion) (command_substitution)] @embedded
"export" @keyword
"=" @operator

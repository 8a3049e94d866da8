; Groovy-only nodes, after the Java query the Groovy grammar was written against.

["def" "in" "as"] @keyword
(function_definition name: (identifier) @function)
(juxt_function_call name: (identifier) @function.call)
["**" ".."] @operator
(shebang) @keyword.directive

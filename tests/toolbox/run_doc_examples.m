function run_doc_examples(readme, functions, which_blocks)
% RUN_DOC_EXAMPLES  Runs the examples of a README and of help texts as printed.
%   run_doc_examples(readme, functions) runs every ```matlab block of the
%   file readme and every example in the help of each function named in the
%   cell functions (the lines after a help line ending in "Example:", up to
%   the next empty help line), each in a workspace of its own, from the
%   current folder, exactly as printed. A statement followed by the comment
%   "% error: <message>" (continued on further comment lines) must raise an
%   error with that message (white space aside); every other statement must
%   run without one.
%
%   run_doc_examples(readme, functions, 'package') runs only the README
%   blocks that install a package ('pkg install'), which the plain run
%   leaves out; run_doc_examples(readme, {}, N) only the README's N-th
%   block.
%
%   Fails with an error naming the block and what went wrong.
  if nargin < 3
    which_blocks = 'plain';
  end
  blocks = readme_blocks(readme);
  package = cellfun(@(b) any(~cellfun('isempty', strfind(b.lines, 'pkg install'))), blocks);
  if isnumeric(which_blocks)
    blocks = blocks(which_blocks);
  elseif strcmp(which_blocks, 'package')
    blocks = blocks(package);
  else
    blocks = blocks(~package);
    for i = 1:numel(functions)
      blocks = [blocks, help_blocks(functions{i})];
    end
  end
  if isempty(blocks)
    error('doc:none', 'no examples found');
  end
  for i = 1:numel(blocks)
    fprintf('-- %s\n', blocks{i}.label);
    run_block(blocks{i});
  end
  fprintf('%d examples ran as printed\n', numel(blocks));
end

function blocks = readme_blocks(file)
  lines = strsplit(fileread(file), "\n");
  blocks = {};
  i = 1;
  while i <= numel(lines)
    if strcmp(strtrim(lines{i}), '```matlab')
      first = i;
      i = i + 1;
      body = {};
      while i <= numel(lines) && ~strcmp(strtrim(lines{i}), '```')
        body{end + 1} = lines{i};
        i = i + 1;
      end
      blocks{end + 1} = struct('label', sprintf('%s, block at line %d', file, first), 'lines', {body});
    end
    i = i + 1;
  end
end

function blocks = help_blocks(name)
  % The help text is the first comment block of the function's file.
  file = which(name);
  if isempty(file)
    error('doc:missing', 'no file for %s', name);
  end
  [dir, base] = fileparts(file);
  file = fullfile(dir, [base '.m']);
  lines = strsplit(fileread(file), "\n");
  text = {};
  started = false;
  for i = 1:numel(lines)
    line = lines{i};
    if ~isempty(regexp(line, '^\s*%', 'once'))
      started = true;
      text{end + 1} = regexprep(line, '^\s*%', '', 'once');
    elseif started
      break;
    end
  end
  blocks = {};
  i = 1;
  while i <= numel(text)
    if ~isempty(regexp(text{i}, 'Example:\s*$', 'once'))
      first = i;
      body = {};
      i = i + 1;
      while i <= numel(text) && ~isempty(strtrim(text{i}))
        body{end + 1} = text{i};
        i = i + 1;
      end
      % Dedent by the first line's indentation; a "%" kept by the help
      % text (an example's own comment) stays a comment.
      indent = numel(body{1}) - numel(regexprep(body{1}, '^\s+', ''));
      body = cellfun(@(l) l(min(indent, numel(l) - numel(regexprep(l, '^\s+', ''))) + 1:end), body, ...
                     'UniformOutput', false);
      blocks{end + 1} = struct('label', sprintf('help %s, example at help line %d', name, first), 'lines', {body});
    end
    i = i + 1;
  end
end

function run_block(block)
  % The block as code: a statement followed by "% error: ..." lines is
  % wrapped in a check of its error; the rest runs as it is.
  lines = block.lines;
  code = {};
  i = 1;
  while i <= numel(lines)
    line = lines{i};
    expected = regexp(line, '^\s*%\s*error:\s*(.*)$', 'tokens', 'once');
    if isempty(expected)
      code{end + 1} = line;
      i = i + 1;
      continue;
    end
    message = expected{1};
    i = i + 1;
    while i <= numel(lines) && ~isempty(regexp(lines{i}, '^\s*%', 'once'))
      message = [message ' ' regexprep(lines{i}, '^\s*%', '', 'once')];
      i = i + 1;
    end
    % The statement is the last one before: one line, or several joined by
    % "...".
    last = numel(code);
    while last > 1 && ~isempty(regexp(code{last - 1}, '\.\.\.\s*$', 'once'))
      last = last - 1;
    end
    statement = strjoin(code(last:end), "\n");
    code = code(1:last - 1);
    code{end + 1} = sprintf('doc_expect_error__(%s, %s);', quote(statement), quote(message));
  end
  try
    run_code(strjoin(code, "\n"));
  catch err
    error('doc:example', '%s failed: %s\n-- the code:\n%s', block.label, err.message, strjoin(lines, "\n"));
  end
end

function run_code(doc_code__)
  % A workspace of its own for each block; the checker is handed in as a
  % function handle so that the block's code can call it.
  doc_expect_error__ = @expect_error;
  eval(doc_code__);
end

function expect_error(statement, message)
  raised = '';
  try
    evalin('caller', statement);
  catch err
    raised = err.message;
  end
  if isempty(raised)
    error('doc:noError', 'no error raised by: %s', statement);
  end
  if ~strcmp(normal(raised), normal(message))
    error('doc:message', 'the error of: %s\n  printed: %s\n  raised:  %s', statement, normal(message), normal(raised));
  end
end

function text = normal(text)
  text = regexprep(strtrim(text), '\s+', ' ');
end

function q = quote(text)
  q = ['[''' strrep(strrep(text, '''', ''''''), "\n", ''', char(10), ''') ''']'];
end

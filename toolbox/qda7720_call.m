function varargout = qda7720_call(command, varargin)
%QDA7720_CALL  Call a qda7720 driver command; a driver error becomes an error.
%   [out1, out2, ...] = qda7720_call(command, arg1, arg2, ...) takes the
%   same arguments as qda7720 and returns the command's outputs without the
%   status. A call may take fewer outputs than the command has.
%
%   Example:
%     session = qda7720_call('init', 'VXI0::8::INSTR', 1, 1);
%     qda7720_call('setSpan', session, 1, 20000);
%     span = qda7720_call('getSpan', session, 1);
%     group = qda7720_call('createChannelGroup', session, 2, [1 2]);
%     qda7720_call('setEnable', session, group, 'ENABLE_TYPE_TIME', 'ENABLE_ON');
%     qda7720_call('initMeasure', session, group);
%     [data, count] = qda7720_call('readFloat64Data', session, group, 'TIME_DATA', 4096, 'WAIT_FLAG');
%     qda7720_call('finishMeasure', session, group);
%     qda7720_call('close', session);
%
%   Numbers come back as doubles: every scalar, count, setting and reading
%   (a 32-bit integer is exact as a double), so that arithmetic with them
%   does not round to integers. The session stays uint32 (a handle, not a
%   number), and the columns of raw data words of readRawData, getRawTachs
%   and sendTachs keep the class the driver gives them. The driver's own
%   classes for every output: qda7720_call('-native', command, ...).
%
%   A negative status raises an error whose identifier names the driver
%   error, qda7720:driver<Name> (ERR_OUT_OF_RANGE gives
%   qda7720:driverOutOfRange; a status the driver does not document gives
%   qda7720:driverError), and whose message holds the command, the status in
%   decimal and hexadecimal, the driver's text for it (error_message) and
%   the driver's detail of the failure (errorDetails2). The same as data:
%   qda7720_last_failure().
%
%   Example:
%     [h, closer] = qda7720_open('VXI0::8::INSTR');
%     qda7720_call('setRange', h, 1, 100);
%     % error: qda7720('setRange') failed: status -1074001662 (0xBFFC0902,
%     %        ERR_OUT_OF_RANGE): Parameter value out of range; detail:
%     %        setRange: 100 is above the maximum 30
%
%   A positive status is a warning with the same kind of identifier and
%   message (qda7720:driverWarning for an undocumented one); the outputs are
%   returned.
%
%   A call the plug-in refuses (a wrong name, count of inputs or outputs, or
%   input) raises the plug-in's error, with its identifier, and a message
%   that says what was wrong: whether inputs or outputs, how many were given
%   and expected, which input (its position among the arguments and its
%   name) and what it was given, the command's call form, the names nearest
%   to a name that is no command or no constant, and the input's choices.
%
%   Example:
%     [h, closer] = qda7720_open('VXI0::8::INSTR');
%     qda7720_call('setWindow', h, 1, 'WINDOW_HANN');
%     % error: qda7720_call('setWindow'): Constant lookup failure.
%     %   argument 4 (value): 'WINDOW_HANN' (char 1x11) is no constant;
%     %   did you mean WINDOW_HANNING?
%     %   value is one of: WINDOW_UNIFORM, WINDOW_HANNING, WINDOW_FLATTOP,
%     %   WINDOW_USER1, WINDOW_USER2
%     %   call: qda7720_call('setWindow', session, id, value)
%
%   Errors are raised at the line that called qda7720_call (or
%   qda7720_open). init and find take no session: their errors carry the
%   driver's text but no detail. Gateway options ('-charBufLen',
%   '-constant', ...) return no status and are passed through.
%
%   See also qda7720, qda7720_open, qda7720_last_failure, qda7720_commands.

  % Per command name: how many outputs to ask of the plug-in (status
  % included) and which of them become doubles.
  persistent known;
  if isempty(known)
    known = struct();
  end
  if ischar(command) && isfield(known, command)
    entry = known.(command);
  elseif ischar(command) && ~isempty(command) && command(1) == '-'
    if ~strcmp(command, '-native')
      [varargout{1:nargout}] = qda7720(command, varargin{:});
      return;
    end
    if isempty(varargin)
      raise('qda7720:noInput', 'qda7720_call(''-native''): the command name is missing', '', []);
    end
    command = varargin{1};
    varargin(1) = [];
    [entry, known] = command_entry(command, known);
    entry.convert = [];  % every output in the driver's class
  else
    [entry, known] = command_entry(command, known);
  end

  out = cell(1, max(entry.count, nargout + 1));
  try
    [out{:}] = qda7720(command, varargin{:});
  catch err
    refused(err, command, varargin, nargout);
  end
  status = out{1};
  if status ~= 0
    report(command, status, driver_session(command, varargin));
  end
  if entry.convert  % (empty for most commands: one test on the fast path)
    out = as_doubles(out, entry.convert, command);
  end
  varargout = out(2:end);
end

function [entry, known] = command_entry(command, known)
  % Every output of the command, so that a call asking for fewer still
  % runs, and the outputs (status first) that become doubles: those of an
  % integer class, but for what keeps the driver's class. Kept in known (a
  % struct field per command: names are identifiers). Without the
  % introspection functions on the path (a plug-in built with mex alone),
  % as many as the caller asks for, converted by their class (inf).
  entry = struct('count', 1, 'convert', inf);
  if ~ischar(command) || ~isvarname(command) || exist('qda7720_commands', 'file') == 0
    return;  % not a command name: the plug-in reports it
  end
  try
    c = qda7720_commands(command);
  catch
    return;  % an unknown name: the plug-in reports it
  end
  entry.count = numel(c.outputs);
  entry.convert = find(~cellfun('isempty', regexp(c.outputKinds, '^u?int', 'once')));
  entry.convert = entry.convert(entry.convert > 1 + keeps_first(command));
  known.(command) = entry;
end

function out = as_doubles(out, convert, command)
  % The outputs convert (indices, status first) as doubles; convert inf:
  % every output of an integer class.
  if isinf(convert(1))
    convert = find(cellfun('isclass', out, 'int8') | cellfun('isclass', out, 'uint8') | ...
                   cellfun('isclass', out, 'int16') | cellfun('isclass', out, 'uint16') | ...
                   cellfun('isclass', out, 'int32') | cellfun('isclass', out, 'uint32') | ...
                   cellfun('isclass', out, 'int64') | cellfun('isclass', out, 'uint64'));
    convert = convert(convert > 1 + keeps_first(command));
  end
  for k = convert
    out{k} = double(out{k});
  end
end

function keep = keeps_first(command)
  % Whether the first output after the status keeps the driver's class:
  % the session a session opens (a handle), and the columns of raw data
  % words.
  keep = ischar(command) && any(strcmp(command, {'init', 'initA', 'initB', 'initB2', 'initB3', 'initC', ...
                                                 'readRawData', 'getRawTachs', 'sendTachs'}));
end

function session = driver_session(command, args)
  % The session whose texts explain the status; 0 for commands that take
  % none (the driver then gives its texts without a detail).
  session = uint32(0);
  if any(strcmp(command, {'init', 'initA', 'initB', 'initB2', 'initB3', 'initC', 'find'}))
    return;
  end
  if ~isempty(args) && isnumeric(args{1}) && isscalar(args{1})
    session = args{1};
  end
end

function report(command, status, session)
  % Raises the error (negative status) or warning (positive) for status.
  % Without the status table (generated by the build), generic identifiers.
  try
    [codes, names, symbols] = qda7720_driver_statuses();
  catch
    codes = int32([]);
  end
  k = find(codes == status, 1);
  if isempty(k)
    symbol = '';
    if status < 0
      id = 'qda7720:driverError';
    else
      id = 'qda7720:driverWarning';
    end
  else
    symbol = symbols{k};
    id = ['qda7720:driver' names{k}];
  end

  text = '';
  try
    [st, text] = qda7720('error_message', session, status);
    if st ~= 0
      text = '';
    end
  catch
    text = '';
  end
  detail = '';
  if session ~= 0
    try
      % The latest failure of this session; only when it is this one.
      [st, code, detail] = qda7720('errorDetails2', session, 256);
      if st ~= 0 || code ~= status
        detail = '';
      end
    catch
      detail = '';
    end
  end

  if status < 0
    what = 'failed';
  else
    what = 'warned';
  end
  msg = sprintf('qda7720(''%s'') %s: status %d (0x%08X', command, what, ...
                double(status), double(typecast(int32(status), 'uint32')));
  if ~isempty(symbol)
    msg = [msg ', ' symbol];
  end
  msg = [msg ')'];
  if ~isempty(text)
    msg = [msg ': ' text];
  end
  if ~isempty(detail)
    msg = [msg '; detail: ' detail];
  end
  if status < 0
    raise(id, msg, command, struct('status', double(status), 'name', symbol, 'text', text, 'detail', detail));
  else
    warning(id, '%s', msg);
  end
end

function refused(err, command, args, requested)
  % The plug-in refused the call: its error again, with the same
  % identifier, and a message that says what was wrong.
  id = err.identifier;
  if ~strncmp(id, 'qda7720:', 8)
    rethrow(err);  % not the plug-in's own (e.g. an interrupt)
  end
  fault = regexprep(err.message, '^qda7720: ', '');
  fault = regexprep(fault, '\s+$', '');
  fault_name = id(9:end);
  if ischar(command) && size(command, 1) <= 1
    head = sprintf('qda7720_call(''%s''): %s', command, fault);
  else
    head = sprintf('qda7720_call: %s', fault);
  end
  lines = {};
  try
    lines = explain(fault_name, command, args, requested);
  catch
    % No explanation is better than an error about the explanation.
  end
  msg = strjoin([{head}, strcat({'  '}, lines)], sprintf('\n'));
  name = '';
  if ischar(command)
    name = command;
  end
  raise(id, msg, name, struct('status', [], 'name', fault_name, 'text', fault, 'detail', ''));
end

function raise(id, msg, command, failure)
  % Raises the error at the line that called the checked call: the frames
  % of qda7720_call and qda7720_open are left out of its stack (MATLAB's
  % and Octave's error both take the stack with the message). The failure
  % is kept for qda7720_last_failure.
  if ~isempty(failure)
    failure.command = command;
    failure.identifier = id;
    failure.message = msg;
    failure = orderfields(failure, {'command', 'status', 'name', 'text', 'detail', 'identifier', 'message'});
    if exist('qda7720_last_failure', 'file') == 2  % not beside a plug-in built with mex alone
      qda7720_last_failure(failure);
    end
  end
  stack = dbstack('-completenames');
  own = ~cellfun('isempty', regexp({stack.file}, '[\\/]qda7720_(call|open)\.m$', 'once'));
  first = find(~own, 1);
  if isempty(first)
    stack = stack([]);
  else
    stack = stack(first:end);
  end
  error(struct('message', msg, 'identifier', id, 'stack', stack));
end

function lines = explain(fault, command, args, requested)
  % What was wrong with a refused call, as lines of text: the counts, the
  % input at fault and what it was given, the nearest names, its choices
  % and the call form. Empty where the command list is not on the path.
  lines = {};
  if strcmp(fault, 'nameNotText') || strcmp(fault, 'noInput')
    if ~isempty(command) || ~strcmp(fault, 'noInput')
      lines{end + 1} = sprintf('argument 1 (command) is %s; it must be a command name such as ''getSpan'' (help qda7720)', ...
                               describe(command));
    end
    return;
  end
  if ~ischar(command) || exist('qda7720_commands', 'file') == 0
    return;
  end
  if any(strcmp(fault, {'invalidName', 'nameTooLong'}))
    all_commands = qda7720_commands();  % (no indexing of a call's result: MATLAB has none)
    near = nearest(command, {all_commands.name});
    if isempty(near)
      lines{end + 1} = sprintf('no command is named ''%s'' (the commands: help qda7720)', command);
    else
      lines{end + 1} = sprintf('no command is named ''%s''; did you mean %s?', command, strjoin(near, ', '));
    end
    return;
  end
  c = qda7720_commands(command);
  inputs = c.inputs;
  choices = repmat({{}}, 1, numel(inputs));
  if isfield(c, 'inputChoices')
    choices = c.inputChoices;
  end
  if strcmp(fault, 'parameterCount')
    given = numel(args);
    expected = numel(inputs);
    if given ~= expected
      lines{end + 1} = sprintf('inputs: %d given, %d expected (%s)', given, expected, strjoin(inputs, ', '));
      if given < expected
        lines{end + 1} = sprintf('missing: %s', strjoin(inputs(given + 1:end), ', '));
      else
        lines{end + 1} = sprintf('argument %d and after are too many', expected + 2);
      end
    end
    outputs = c.outputs(2:end);
    if requested > numel(outputs)
      if isempty(outputs)
        lines{end + 1} = sprintf('outputs: %d asked for, none expected (%s returns only its status, which qda7720_call checks)', ...
                                 requested, command);
      else
        lines{end + 1} = sprintf('outputs: %d asked for, at most %d expected (%s)', requested, numel(outputs), ...
                                 strjoin(outputs, ', '));
      end
    end
  else
    k = culprit(fault, args, c.inputKinds);
    if ~isempty(k)
      v = args{k};
      if strcmp(fault, 'constantLookup')
        what = sprintf('%s is no constant', describe(v));
        all_constants = qda7720_constants();
        near = nearest(v, {all_constants.name});
        if ~isempty(near)
          what = sprintf('%s; did you mean %s?', what, strjoin(near, ', '));
        end
      elseif strcmp(fault, 'vectorTooShort')
        what = sprintf('%s has fewer elements than the count given with it', describe(v));
      else
        what = sprintf('%s given, %s expected', describe(v), expectation(c.inputKinds{k}));
      end
      lines{end + 1} = sprintf('argument %d (%s): %s', k + 1, inputs{k}, what);
      if ~isempty(choices{k})
        lines{end + 1} = sprintf('%s is one of: %s', inputs{k}, strjoin(choices{k}, ', '));
      end
    end
  end
  lines{end + 1} = ['call: ' call_form(c)];
end

function form = call_form(c)
  % The checked call's form: the command's outputs without the status.
  outputs = c.outputs(2:end);
  right = sprintf('qda7720_call(''%s''%s)', c.name, sprintf(', %s', c.inputs{:}));
  if isempty(outputs)
    form = right;
  elseif numel(outputs) == 1
    form = [outputs{1} ' = ' right];
  else
    form = ['[' strjoin(outputs, ', ') '] = ' right];
  end
end

function k = culprit(fault, args, kinds)
  % The first input whose conversion raises fault (inputs are converted in
  % argument order), or [] when none can be told.
  k = [];
  for i = 1:min(numel(args), numel(kinds))
    if strcmp(fault, 'vectorTooShort')
      found = any(strcmp(kinds{i}, {'integer vector', 'real vector'}));
    else
      found = strcmp(fault_of(args{i}, kinds{i}), fault);
    end
    if found
      k = i;
      return;
    end
  end
end

function fault = fault_of(v, kind)
  % The plug-in's fault for value v in an input of this kind ('' for none
  % that the value alone shows).
  fault = '';
  numeric = (isnumeric(v) || islogical(v)) && ~issparse(v);
  switch kind
    case {'session', 'integer', 'real', 'count', 'length'}
      if ischar(v)
        try
          value = qda7720('-constant', v);
        catch
          fault = 'constantLookup';
          return;
        end
      elseif ~numeric
        fault = 'invalidClass';
        return;
      elseif ~isreal(v)
        fault = 'complexData';
        return;
      elseif numel(v) ~= 1
        if ndims(v) > 2
          fault = 'multiDimensional';
        else
          fault = 'scalarExpected';
        end
        return;
      else
        value = double(v);
      end
      if any(strcmp(kind, {'count', 'length'})) && fix(value) < 0
        fault = 'negativeSize';
      end
    case {'integer vector', 'real vector'}
      if ~numeric
        fault = 'invalidClass';
      elseif ~isreal(v)
        fault = 'complexData';
      elseif ndims(v) > 2
        fault = 'multiDimensional';
      elseif size(v, 1) ~= 1 && size(v, 2) ~= 1
        fault = 'vectorExpected';
      end
    otherwise  % text, resource name
      if ~ischar(v)
        fault = 'stringExpected';
      elseif ndims(v) > 2
        fault = 'multiDimensional';
      elseif (size(v, 1) ~= 1 && size(v, 2) ~= 1) || any(v(:) == 0)
        fault = 'singleString';
      elseif strcmp(kind, 'resource name')
        fault = 'resourceConversion';
      else
        fault = 'stringConversion';
      end
  end
end

function text = expectation(kind)
  % What an input of this kind takes, in words.
  switch kind
    case 'session'
      text = 'a session (from qda7720_open)';
    case {'integer', 'real'}
      text = 'a number or a constant name';
    case {'count', 'length'}
      text = 'a count (0 or more)';
    case {'integer vector', 'real vector'}
      text = 'a numeric vector';
    case 'resource name'
      text = 'a resource name such as ''VXI0::8::INSTR''';
    otherwise
      text = 'a text (one row of characters)';
  end
end

function text = describe(v)
  % A value as a message shows it: a short text itself, else its class and
  % size ('double 2x3').
  dims = sprintf('%dx', size(v));
  dims = dims(1:end - 1);
  if ischar(v) && size(v, 1) == 1 && numel(v) <= 40 && all(v >= ' ')
    text = sprintf('''%s'' (char %s)', v, dims);
  elseif (isnumeric(v) || islogical(v)) && ~isreal(v)
    text = sprintf('a complex %s %s', class(v), dims);
  elseif issparse(v)
    text = sprintf('a sparse %s %s', class(v), dims);
  else
    text = sprintf('a %s %s', class(v), dims);
  end
end

function near = nearest(name, names)
  % The names nearest to name: the same in another case, name with a
  % suffix missing or added, or a few letters apart. At most five.
  near = {};
  if ~ischar(name) || size(name, 1) ~= 1 || isempty(name)
    return;
  end
  upper_names = upper(names);
  key = upper(name);
  same = strcmp(upper_names, key);
  if any(same)
    near = names(same);
    return;
  end
  lengths = cellfun('numel', names);
  longer = strncmp(upper_names, key, numel(key)) & numel(key) >= 3;
  shorter = false(size(names));
  for i = find(lengths >= 3 & lengths < numel(key))
    shorter(i) = strncmp(key, upper_names{i}, lengths(i));
  end
  limit = max(1, min(3, floor(numel(key) / 4)));
  distance = inf(size(names));
  for i = find(abs(lengths - numel(key)) <= limit)
    distance(i) = edit_distance(key, upper_names{i});
  end
  score = distance;
  score(longer | shorter) = min(score(longer | shorter), 0.5 + abs(lengths(longer | shorter) - numel(key)) / 100);
  [score, order] = sort(score);
  order = order(score <= limit);
  near = names(order(1:min(5, end)));
end

function d = edit_distance(a, b)
  % Levenshtein distance: insertions, deletions and substitutions.
  row = 0:numel(b);
  for i = 1:numel(a)
    next = [i, zeros(1, numel(b))];
    for j = 1:numel(b)
      next(j + 1) = min([row(j + 1) + 1, next(j) + 1, row(j) + (a(i) ~= b(j))]);
    end
    row = next;
  end
  d = row(end);
end

%!function s = rack_session(lines)
%! % A session on a simulated rack written here, one line a cell; the rack
%! % is read at init, when no session is open.
%! ini = [tempname() '.ini'];
%! fid = fopen(ini, 'w');
%! fprintf(fid, '%s\n', lines{:});
%! fclose(fid);
%! setenv('QDA7720_SIM_CONFIG', ini);
%! unwind_protect
%!   s = qda7720_call('init', 'VXI0::8::INSTR', 1, 1);
%! unwind_protect_cleanup
%!   setenv('QDA7720_SIM_CONFIG', '');
%!   delete(ini);
%! end_unwind_protect
%!endfunction

%!function err = failure(varargin)
%! % The error of a qda7720_call that must fail.
%! err = [];
%! try
%!   qda7720_call(varargin{:});
%! catch err
%! end
%! assert(~isempty(err), 'no error raised');
%!endfunction

%!test
%! % A positive status is a warning; the outputs still come back. A fault
%! % of the simulated rack gives one; racks come before the shared session
%! % below.
%! s = rack_session({'[fault warn]', 'command = setSpan', 'status = 5', ...
%!                   '[fault warn2]', 'command = getSpan', 'status = 0x3FFC0903'});
%! unwind_protect
%!   % An earlier failure's detail belongs to that failure only.
%!   try
%!     qda7720_call('setRange', s, 1, 100);
%!   catch
%!   end
%!   lastwarn('');
%!   qda7720_call('setSpan', s, 1, 20000);
%!   [msg, id] = lastwarn();
%!   assert(id, 'qda7720:driverWarning');
%!   assert(msg, 'qda7720(''setSpan'') warned: status 5 (0x00000005): Unknown warning 5 (0x00000005)');
%!   lastwarn('');
%!   v = qda7720_call('getSpan', s, 1);
%!   [msg, id] = lastwarn();
%!   assert(id, 'qda7720:driverWarning');
%!   assert(msg, 'qda7720(''getSpan'') warned: status 1073481987 (0x3FFC0903): Unknown warning 1073481987 (0x3FFC0903)');
%!   assert(class(v), 'double');
%! unwind_protect_cleanup
%!   st = qda7720('close', s);
%! end_unwind_protect

%!test
%! % An injected failure: a status the driver does not document gives the
%! % generic identifier and the driver's text, a documented one its own
%! % identifier; both with the simulator's detail.
%! cases = {
%!   % rack fault, identifier, message
%!   {'[fault odd]', 'command = setBlocksize', 'status = -5'}, 'qda7720:driverError', ...
%!     ['qda7720(''setBlocksize'') failed: status -5 (0xFFFFFFFB): ' ...
%!      'Unknown error -5 (0xFFFFFFFB); detail: setBlocksize: failure injected by [fault odd]']
%!   {'[fault inject]', 'command = setBlocksize', 'status = 0xBFFC091E'}, 'qda7720:driverInjected', ...
%!     ['qda7720(''setBlocksize'') failed: status -1074001634 (0xBFFC091E, ' ...
%!      'ERR_INJECTED): Failure injected by the simulator configuration; ' ...
%!      'detail: setBlocksize: failure injected by [fault inject]']
%! };
%! for c = 1:rows(cases)
%!   [rack, id, msg] = cases{c, :};
%!   s = rack_session(rack);
%!   unwind_protect
%!     err = failure('setBlocksize', s, 1, 1024);
%!     assert(err.identifier, id);
%!     assert(err.message, msg);
%!   unwind_protect_cleanup
%!     st = qda7720('close', s);
%!   end_unwind_protect
%! end

%!shared h
%! h = qda7720_call('init', 'VXI0::8::INSTR', 1, 1);

%!test
%! % Outputs without the status: numbers as doubles, the session a uint32
%! % handle; -native gives the plug-in's own classes.
%! assert(class(h), 'uint32');
%! qda7720_call('setSpan', h, 1, 5000);
%! assert(qda7720_call('getSpan', h, 1), 5000);
%! qda7720_call('setBlocksize', h, 1, 'BLOCKSIZE_MIN');
%! assert(class(qda7720_call('getBlocksize', h, 1)), 'double');
%! assert(class(qda7720_call('-native', 'getBlocksize', h, 1)), 'int32');
%! assert(qda7720_call('-native', 'getBlocksize', h, 1), int32(qda7720_call('getBlocksize', h, 1)));
%! [lo, hi, default, step] = qda7720_call('getSpanLimits', h, 1);
%! assert(hi >= lo);
%! [las, n, names] = qda7720_call('find', 0, 8, 256);
%! assert(las(1), 8);
%! assert(n, 1);
%! assert(names, 'VXI0::8::INSTR');
%! [las, n] = qda7720_call('-native', 'find', 0, 8, 256);
%! assert({class(las), class(n)}, {'int32', 'int32'});

%!test
%! % Arithmetic with what comes back is a double's: spectrum line spacing
%! % span / (blocksize / 2.56) keeps its fraction.
%! qda7720_call('setSpan', h, 1, 12800);
%! qda7720_call('setBlocksize', h, 1, 4096);
%! bs = qda7720_call('getBlocksize', h, 1);
%! assert(class(bs), 'double');
%! assert(12800 / bs, 3.125);
%! % int16 and int32 scalars and columns alike; exact for 32-bit values.
%! [anyOverload, overloaded] = qda7720_call('checkOverloads', h, 1);
%! assert({class(anyOverload), class(overloaded)}, {'double', 'double'});
%! [romId, romDate] = qda7720_call('srcGetRev', h, 4097);
%! assert(class(romId), 'double');
%! assert(romId, double(qda7720_call('-native', 'srcGetRev', h, 4097)));
%! assert(sprintf('%08x', typecast(int32(romId), 'uint32')), '7720a101');

%!test
%! % Columns of raw data words keep the driver's class.
%! g = qda7720_call('createChannelGroup', h, 1, 1);
%! qda7720_call('initMeasure', h, g);
%! [words, n] = qda7720_call('readRawData', h, 1, 'TIME_DATA', 16, 'WAIT_FLAG');
%! assert(class(words), class(qda7720_call('-native', 'readRawData', h, 1, 'TIME_DATA', 16, 'WAIT_FLAG')));
%! assert(isinteger(words) || isa(words, 'single'));
%! assert(class(n), 'double');
%! [tachs, nt] = qda7720_call('getRawTachs', h, 8193, 4);
%! assert(class(tachs), 'int32');
%! assert(class(nt), 'double');
%! qda7720_call('finishMeasure', h, g);
%! qda7720_call('deleteChannelGroup', h, g);

%!test
%! % A call may take fewer outputs than its command has, none included.
%! [channels, inputs, sources, tachs] = qda7720_call('getNumChans', h);
%! assert(qda7720_call('getNumChans', h), channels);
%! [c2, i2] = qda7720_call('getNumChans', h);
%! assert({c2, i2}, {channels, inputs});
%! qda7720_call('getSpan', h, 1);
%! assert(ans, qda7720_call('getSpan', h, 1));
%! [anyFull, overloadedFull] = qda7720_call('checkOverloads', h, 1);
%! any1 = qda7720_call('checkOverloads', h, 1);
%! assert(any1, anyFull);

%!test
%! % An out-of-range setting: command, status in decimal and hex, the
%! % driver's text and its detail with the value and the maximum.
%! err = failure('setRange', h, 1, 100);
%! assert(err.identifier, 'qda7720:driverOutOfRange');
%! assert(err.message, ['qda7720(''setRange'') failed: status -1074001662 (0xBFFC0902, ' ...
%!                    'ERR_OUT_OF_RANGE): Parameter value out of range; ' ...
%!                    'detail: setRange: 100 is above the maximum 30']);

%!test
%! % Each failure carries its own detail, not an earlier one's.
%! err = failure('setSpan', h, 1, 1e6);
%! assert(err.identifier, 'qda7720:driverOutOfRange');
%! assert(~isempty(strfind(err.message, 'detail: setSpan: 1000000 is above the maximum 78125')));
%! err = failure('setSineFreq', h, 1, 100);
%! assert(err.identifier, 'qda7720:driverWrongChannelType');
%! assert(~isempty(strfind(err.message, 'detail: setSineFreq: channel 1 is an input channel')));

%!error <Unknown channel or group id> v = qda7720_call('getSpan', h, 77);
%!error id=qda7720:driverUnknownId v = qda7720_call('getSpan', h, 77);
%!error id=qda7720:driverMeasState [data, n] = qda7720_call('readFloat64Data', h, 1, 'TIME_DATA', 16, 'NO_WAIT_FLAG');

%!test
%! % Commands without a session: the driver's text, no detail.
%! err = failure('init', 'VXI0::9::INSTR', 1, 1);
%! assert(err.identifier, 'qda7720:driverResourceNotFound');
%! assert(err.message, ['qda7720(''init'') failed: status -1073807343 (0xBFFF0011, ' ...
%!                    'ERR_RESOURCE_NOT_FOUND): No module at this resource']);
%!error id=qda7720:driverBadResourceName s = qda7720_call('initA', 'GPIB0::8::INSTR', 1, 1);
%!error id=qda7720:driverResourceNotFound [las, n, names] = qda7720_call('find', 1, 8, 256);

%!test
%! % The plug-in's own faults pass through unchanged; options need no status.
%! err = failure('getSpan', h);
%! assert(err.identifier, 'qda7720:parameterCount');
%! assert(~isempty(strfind(err.message, 'Incorrect number of parameters.')));
%! assert(qda7720_call('-charBufLen'), qda7720('-charBufLen'));
%! assert(qda7720_call('-constant', 'CHANNEL_ON'), qda7720('-constant', 'CHANNEL_ON'));

%!test
%! % Every refused call explained: the plug-in's identifier and text, then
%! % what was wrong, each line checked.
%! cases = {
%!   'v = qda7720_call(''getSpan'', h);', 'parameterCount', ...
%!     {'inputs: 1 given, 2 expected (session, id)', 'missing: id', 'call: value = qda7720_call(''getSpan'', session, id)'}
%!   'v = qda7720_call(''getSpan'', h, 1, 2);', 'parameterCount', ...
%!     {'inputs: 3 given, 2 expected (session, id)', 'argument 4 and after are too many'}
%!   'v = qda7720_call(''setSpan'', h, 1, 5000);', 'parameterCount', ...
%!     {'outputs: 1 asked for, none expected (setSpan returns only its status', 'call: qda7720_call(''setSpan'', session, id, value)'}
%!   '[a, b, c] = qda7720_call(''getSpan'', h, 1);', 'parameterCount', ...
%!     {'outputs: 3 asked for, at most 1 expected (value)'}
%!   'qda7720_call(''setWindow'', h, 1, ''WINDOW_HANN'');', 'constantLookup', ...
%!     {'argument 4 (value): ''WINDOW_HANN'' (char 1x11) is no constant; did you mean WINDOW_HANNING?', ...
%!      'value is one of: WINDOW_UNIFORM, WINDOW_HANNING, WINDOW_FLATTOP'}
%!   'qda7720_call(''setSpan'', h, 1, ''span_max'');', 'constantLookup', {'did you mean SPAN_MAX?'}
%!   '[d, n] = qda7720_call(''readFloat64Data'', h, 1, ''TIME_DAT'', 16, ''WAIT_FLAG'');', 'constantLookup', ...
%!     {'argument 4 (dataType): ''TIME_DAT'' (char 1x8) is no constant; did you mean TIME_DATA', ...
%!      'dataType is one of: TIME_DATA, FREQ_DATA'}
%!   '[d, n] = qda7720_call(''readFloat64Data'', h, 1, ''TIME_DATA'', 16, ''WAIT'');', 'constantLookup', ...
%!     {'argument 6 (wait)', 'wait is one of: WAIT_FLAG, NO_WAIT_FLAG'}
%!   '[d, n] = qda7720_call(''readFloat64Data'', h, 1, ''TIME_DATA'', -1, ''WAIT_FLAG'');', 'negativeSize', ...
%!     {'argument 5 (count): a double 1x1 given, a count (0 or more) expected'}
%!   'v = qda7720_call(''getspan'', h, 1);', 'invalidName', {'no command is named ''getspan''; did you mean getSpan?'}
%!   'qda7720_call(''setSpn'', h, 1, 5000);', 'invalidName', {'did you mean setSpan'}
%!   'qda7720_call(''setSpan'', h, [1 2], 5000);', 'scalarExpected', ...
%!     {'argument 3 (id): a double 1x2 given, a number or a constant name expected'}
%!   'qda7720_call(''setSpan'', h, {1}, 5000);', 'invalidClass', {'argument 3 (id): a cell 1x1 given'}
%!   'qda7720_call(''setSpan'', h, 1, 1 + 2i);', 'complexData', {'argument 4 (value): a complex double 1x1 given'}
%!   's = qda7720_call(''init'', 8, 1, 1);', 'stringExpected', ...
%!     {'argument 2 (resource): a double 1x1 given, a resource name such as ''VXI0::8::INSTR'' expected'}
%!   'g = qda7720_call(''createChannelGroup'', h, 2, ''1 2'');', 'invalidClass', ...
%!     {'argument 4 (channelIds): ''1 2'' (char 1x3) given, a numeric vector expected'}
%!   'qda7720_call(5, h);', 'nameNotText', {'argument 1 (command) is a double 1x1'}
%! };
%! for i = 1:rows(cases)
%!   [code, fault, expected] = cases{i, :};
%!   try
%!     eval(code);
%!     error('no error raised by %s', code);
%!   catch err
%!     assert(err.identifier, ['qda7720:' fault], code);
%!     for j = 1:numel(expected)
%!       assert(! isempty(strfind(err.message, expected{j})), ...
%!              sprintf('%s: "%s" not in:\n%s', code, expected{j}, err.message));
%!     end
%!   end
%! end

%!test
%! % The message begins as the plug-in's: the command and its fixed text.
%! try
%!   v = qda7720_call('getSpan', h);
%! catch err
%!   lines = strsplit(err.message, "\n");
%!   assert(lines{1}, 'qda7720_call(''getSpan''): Incorrect number of parameters.');
%!   assert(lines{end}, '  call: value = qda7720_call(''getSpan'', session, id)');
%! end

%!function set_range_from_here(h)
%! qda7720_call('setRange', h, 1, 100);
%!endfunction
%!function get_span_without_id(h)
%! v = qda7720_call('getSpan', h);
%!endfunction

%!test
%! % The error is raised at the caller's line: no frame of qda7720_call.
%! for f = {@set_range_from_here, @get_span_without_id}
%!   try
%!     f{1}(h);
%!     error('no error raised');
%!   catch err
%!     assert(err.stack(1).name, func2str(f{1}));
%!     assert(! any(strcmp({err.stack.name}, 'qda7720_call')));
%!   end
%! end

%!error <Name not a valid call> qda7720_call('noSuchCommand', h);
%!error id=qda7720:invalidName qda7720_call('noSuchCommand', h);
%!error id=qda7720:nameNotText qda7720_call(5, h);

%!test
%! qda7720_call('close', h);
%! err = failure('getSpan', h, 1);
%! assert(err.identifier, 'qda7720:driverInvalidSession');
%! assert(~isempty(strfind(err.message, 'Invalid session: not open, or already closed')));

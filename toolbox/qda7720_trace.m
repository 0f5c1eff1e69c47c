function calls = qda7720_trace(file)
% QDA7720_TRACE  Read a driver call trace (QDA7720_TRACE=FILE).
%
%   calls = qda7720_trace(FILE) returns a struct array with one element per
%   traced driver call, in the order of the file's lines:
%     line         the line of the file (from 1)
%     time         seconds since the traced program's first call
%     thread       the calling thread (1, 2, ... in order of their first call)
%     command      the driver command, e.g. 'setSpan'
%     inputs       a struct of the inputs by driver argument name
%     outputs      a struct of the outputs by driver argument name, as the
%                  driver left them
%     status       the driver's status (int32)
%     duration_us  how long the driver took, in microseconds
%   An array argument is a struct with its length and its first values
%   (fields length and values; raw data as words16, its 16-bit words).
%
%   qda7720_trace(FILE) with no output prints a summary instead: calls per
%   command, every failing call with the driver's text for its status (from
%   the error_message calls in the trace), and the slowest calls. The
%   command-line tool `qdatrace summary FILE` prints the same summary.
%
%   A line that is not a trace line raises the error qda7720:traceFormat,
%   naming the line.
%
%   See also qda7720_call.

  if nargin ~= 1 || ~ischar(file)
    error('qda7720:traceUsage', 'usage: calls = qda7720_trace(FILE)');
  end
  fid = fopen(file, 'r');
  if fid < 0
    error('qda7720:traceOpen', 'qda7720_trace: cannot open %s', file);
  end
  closer = onCleanup(@() fclose(fid));
  c = struct('line', {}, 'time', {}, 'thread', {}, 'command', {}, 'inputs', {}, 'outputs', {}, ...
             'status', {}, 'duration_us', {});
  n = 0;
  while true
    text = fgetl(fid);
    if ~ischar(text)
      break;
    end
    n = n + 1;
    if ~isempty(text) && text(end) == sprintf('\r')
      text(end) = [];
    end
    try
      v = jsondecode(text);
    catch err
      error('qda7720:traceFormat', 'qda7720_trace: %s line %d: not a JSON object: %s', file, n, err.message);
    end
    if ~isstruct(v) || ~isscalar(v) || ~all(isfield(v, {'time', 'thread', 'command', 'inputs', 'outputs', ...
                                                       'status', 'duration_us'})) ...
       || ~ischar(v.command) || ~isnumeric(v.status) || ~isscalar(v.status) ...
       || ~isnumeric(v.time) || ~isnumeric(v.duration_us) || ~isnumeric(v.thread)
      error('qda7720:traceFormat', 'qda7720_trace: %s line %d: not a trace line', file, n);
    end
    k = numel(c) + 1;
    c(k).line = n;
    c(k).time = double(v.time);
    c(k).thread = double(v.thread);
    c(k).command = v.command;
    c(k).inputs = as_struct(v.inputs);
    c(k).outputs = as_struct(v.outputs);
    c(k).status = int32(v.status);
    c(k).duration_us = double(v.duration_us);
  end
  if nargout > 0
    calls = c;
  else
    print_summary(c);
  end
end

function s = as_struct(v)
  % An empty JSON object decodes as an empty array: keep it a struct.
  if isstruct(v)
    s = v;
  else
    s = struct();
  end
end

function print_summary(c)
  % The same summary as `qdatrace summary FILE`, line for line.
  if isempty(c)
    names = {};
    last = 0;
    threads = 0;
  else
    names = unique({c.command});
    last = max([c.time] + [c.duration_us] / 1e6);
    threads = numel(unique([c.thread]));
  end
  fprintf('%s, %s, %s, %.6f s\n', counted(numel(c), 'call'), counted(numel(names), 'command'), ...
          counted(threads, 'thread'), last);

  fprintf('\nCalls per command:\n');
  fprintf('  %-28s %8s %8s %14s %12s\n', 'command', 'calls', 'failed', 'total us', 'max us');
  for i = 1:numel(names)
    m = c(strcmp({c.command}, names{i}));
    d = [m.duration_us];
    fprintf('  %-28s %8d %8d %14.1f %12.1f\n', names{i}, numel(m), sum([m.status] < 0), sum(d), max(d));
  end

  fprintf('\nFailing calls:\n');
  failing = c([c.status] < 0);
  for i = 1:numel(failing)
    f = failing(i);
    fprintf('  line %d: %s returned %d (0x%08X): %s\n', f.line, f.command, f.status, ...
            typecast(f.status, 'uint32'), driver_text(c, f.status));
  end
  if isempty(failing)
    fprintf('  none\n');
  end

  fprintf('\nSlowest calls:\n');
  [~, order] = sort([c.duration_us], 'descend');
  for i = order(1:min(5, numel(order)))
    fprintf('  line %d: %s %.1f us\n', c(i).line, c(i).command, c(i).duration_us);
  end
  if isempty(c)
    fprintf('  none\n');
  end
end

function text = driver_text(c, status)
  % The text of the traced program's last successful error_message call for
  % this status.
  text = '(no error_message text in the trace)';
  for i = 1:numel(c)
    if strcmp(c(i).command, 'error_message') && c(i).status == 0 && isfield(c(i).inputs, 'errorStatus') ...
       && isfield(c(i).outputs, 'message') && isequal(double(c(i).inputs.errorStatus), double(status)) ...
       && ischar(c(i).outputs.message)
      text = c(i).outputs.message;
    end
  end
end

function text = counted(n, what)
  % "1 call", "2 calls"
  text = sprintf('%d %s', n, what);
  if n ~= 1
    text = [text 's'];
  end
end

%!shared file
%! file = [tempname() '.jsonl'];
%! fid = fopen(file, 'w');
%! fprintf(fid, '%s\n', ...
%!   '{"time":0.0,"thread":1,"command":"init","inputs":{"resource":"VXI0::8::INSTR","idQuery":1,"reset":1},"outputs":{"session":1},"status":0,"duration_us":25.5}', ...
%!   '{"time":0.001,"thread":1,"command":"setRange","inputs":{"session":1,"id":1,"value":100.0},"outputs":{},"status":-1074001662,"duration_us":2.0}', ...
%!   '{"time":0.002,"thread":2,"command":"error_message","inputs":{"session":1,"errorStatus":-1074001662},"outputs":{"message":"Parameter value out of range"},"status":0,"duration_us":1.0}', ...
%!   '{"time":0.003,"thread":1,"command":"readFloat64Data","inputs":{"session":1,"id":-1,"dataType":0,"count":4096,"wait":1},"outputs":{"data":{"length":4096,"values":[0.5,-0.25]},"actualCount":4096},"status":0,"duration_us":900.0}');
%! fclose(fid);
%!test
%! c = qda7720_trace(file);
%! assert(numel(c), 4);
%! assert({c.command}, {'init', 'setRange', 'error_message', 'readFloat64Data'});
%! assert(c(2).status, int32(-1074001662));
%! assert(c(2).line, 2);
%! assert(c(1).inputs.resource, 'VXI0::8::INSTR');
%! assert(c(1).outputs.session, 1);
%! assert(c(4).outputs.data.length, 4096);
%! assert(c(4).outputs.data.values(:)', [0.5 -0.25]);
%! assert(c(4).duration_us, 900);
%! assert(isstruct(c(2).outputs) && isempty(fieldnames(c(2).outputs)));
%!test
%! s = evalc('qda7720_trace(file)');
%! assert(~isempty(strfind(s, '4 calls, 4 commands, 2 threads')));
%! assert(~isempty(regexp(s, 'setRange +1 +1 +2\.0 +2\.0', 'once')));
%! assert(~isempty(strfind(s, 'line 2: setRange returned -1074001662 (0xBFFC0902): Parameter value out of range')));
%! assert(~isempty(strfind(s, sprintf('Slowest calls:\n  line 4: readFloat64Data 900.0 us\n  line 1: init 25.5 us'))));
%!test
%! one = [tempname() '.jsonl'];
%! fid = fopen(one, 'w'); fprintf(fid, '{"time":0,"thread":1,"command":"close","inputs":{"session":1},"outputs":{},"status":0,"duration_us":1}\n'); fclose(fid);
%! s = evalc('qda7720_trace(one)');
%! assert(~isempty(strfind(s, sprintf('1 call, 1 command, 1 thread, 0.000001 s\n'))));
%!error <line 2: not a JSON object> 
%! bad = [tempname() '.jsonl'];
%! fid = fopen(bad, 'w'); fprintf(fid, '{"time":0,"thread":1,"command":"close","inputs":{},"outputs":{},"status":0,"duration_us":1}\n{"time":0,"thr'); fclose(fid);
%! qda7720_trace(bad);
%!error <line 1: not a trace line>
%! bad = [tempname() '.jsonl'];
%! fid = fopen(bad, 'w'); fprintf(fid, '[1,2,3]\n'); fclose(fid);
%! qda7720_trace(bad);

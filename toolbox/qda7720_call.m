function varargout = qda7720_call(command, varargin)
%QDA7720_CALL  Call a qda7720 driver command; a driver error becomes an error.
%   [out1, out2, ...] = qda7720_call(command, arg1, arg2, ...) takes the
%   same arguments as qda7720 and returns the command's outputs without the
%   status:
%
%     session = qda7720_call('init', 'VXI0::8::INSTR', 1, 1);
%     qda7720_call('setSpan', session, 1, 20000);
%     span = qda7720_call('getSpan', session, 1);
%     [data, count] = qda7720_call('readFloat64Data', session, group, ...
%                                  'TIME_DATA', 4096, 'WAIT_FLAG');
%
%   A negative status raises an error whose identifier names the driver
%   error, qda7720:driver<Name> (ERR_OUT_OF_RANGE gives
%   qda7720:driverOutOfRange; a status the driver does not document gives
%   qda7720:driverError), and whose message holds the command, the status in
%   decimal and hexadecimal, the driver's text for it (error_message) and
%   the driver's detail of the failure (errorDetails2):
%
%     qda7720('setRange') failed: status -1074001662 (0xBFFC0902,
%     ERR_OUT_OF_RANGE): Parameter value out of range; detail: setRange:
%     100 is above the maximum 30
%
%   A positive status is a warning with the same kind of identifier and
%   message (qda7720:driverWarning for an undocumented one); the outputs are
%   returned.
%
%   init and find take no session: their errors carry the driver's text but
%   no detail. Gateway options ('-charBufLen', '-constant', ...) return no
%   status and are passed through. Faults of the call itself (a wrong name
%   or argument) are the plug-in's own errors, unchanged.
%
%   See also qda7720, qda7720_open.

  if ischar(command) && ~isempty(command) && command(1) == '-'
    [varargout{1:nargout}] = qda7720(command, varargin{:});
    return;
  end

  out = cell(1, output_count(command, nargout));
  [out{:}] = qda7720(command, varargin{:});
  status = out{1};
  if status ~= 0
    report(command, status, driver_session(command, varargin));
  end
  varargout = out(2:end);
end

function n = output_count(command, requested)
  % Outputs the plug-in must be asked for, status included: every output
  % of the command, so that a call asking for fewer still runs. Without
  % the introspection functions on the path (a plug-in built with mex
  % alone), as many as the caller asks for plus the status.
  persistent counts;
  if isempty(counts)
    counts = containers.Map();
  end
  n = requested + 1;
  if ~ischar(command) || isempty(command)
    return;
  end
  if isKey(counts, command)
    n = max(counts(command), n);
    return;
  end
  if exist('qda7720_commands', 'file') == 0
    return;
  end
  try
    entry = qda7720_commands(command);
  catch
    return;  % an unknown name: the plug-in reports it
  end
  outputs = entry.outputs;
  if iscell(outputs)
    count = numel(outputs);
  else
    count = double(outputs);
  end
  counts(command) = count;
  n = max(count, n);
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
  [codes, names, symbols] = qda7720_driver_statuses();
  k = find(codes == status, 1);
  if isempty(k)
    symbol = '';
    if status < 0
      id = 'qda7720:driverError';
    else
      id = 'qda7720:driverWarning';
    end
  else
    symbol = [', ' symbols{k}];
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
  msg = sprintf('qda7720(''%s'') %s: status %d (0x%08X%s)', command, what, ...
                double(status), double(typecast(int32(status), 'uint32')), symbol);
  if ~isempty(text)
    msg = [msg ': ' text];
  end
  if ~isempty(detail)
    msg = [msg '; detail: ' detail];
  end
  if status < 0
    error(id, '%s', msg);
  else
    warning(id, '%s', msg);
  end
end

%!function write_rack(file, lines)
%! fid = fopen(file, 'w');
%! fprintf(fid, '%s\n', lines{:});
%! fclose(fid);
%!endfunction

%!test
%! % A positive status is a warning; the outputs still come back. A fault
%! % of the simulated rack gives one; the rack is read when no session is
%! % open, so these come before the shared session below.
%! ini = [tempname() '.ini'];
%! write_rack(ini, {'[fault warn]', 'command = setSpan', 'status = 7', ...
%!                  '[fault warn2]', 'command = getSpan', 'status = 0x3FFC0903'});
%! setenv('QDA7720_SIM_CONFIG', ini);
%! s = uint32(0);
%! unwind_protect
%!   s = qda7720_call('init', 'VXI0::8::INSTR', 1, 1);
%!   lastwarn('');
%!   qda7720_call('setSpan', s, 1, 20000);
%!   [msg, id] = lastwarn();
%!   assert(id, 'qda7720:driverWarning');
%!   assert(msg, 'qda7720(''setSpan'') warned: status 7 (0x00000007): Unknown warning 7 (0x00000007)');
%!   lastwarn('');
%!   v = qda7720_call('getSpan', s, 1);
%!   [msg, id] = lastwarn();
%!   assert(id, 'qda7720:driverWarning');
%!   assert(msg, 'qda7720(''getSpan'') warned: status 1073481987 (0x3FFC0903): Unknown warning 1073481987 (0x3FFC0903)');
%!   assert(class(v), 'double');
%! unwind_protect_cleanup
%!   st = qda7720('close', s);
%!   setenv('QDA7720_SIM_CONFIG', '');
%!   delete(ini);
%! end_unwind_protect

%!test
%! % An injected failure: the identifier of a documented status and the
%! % simulator's detail for it.
%! ini = [tempname() '.ini'];
%! write_rack(ini, {'[fault inject]', 'command = setBlocksize', 'status = 0xBFFC091E'});
%! setenv('QDA7720_SIM_CONFIG', ini);
%! s = uint32(0);
%! unwind_protect
%!   s = qda7720_call('init', 'VXI0::8::INSTR', 1, 1);
%!   try
%!     qda7720_call('setBlocksize', s, 1, 1024);
%!     error('no error raised');
%!   catch err
%!     assert(err.identifier, 'qda7720:driverInjected');
%!     assert(err.message, ['qda7720(''setBlocksize'') failed: status -1074001634 (0xBFFC091E, ' ...
%!                          'ERR_INJECTED): Failure injected by the simulator configuration; ' ...
%!                          'detail: setBlocksize: failure injected by [fault inject]']);
%!   end
%! unwind_protect_cleanup
%!   st = qda7720('close', s);
%!   setenv('QDA7720_SIM_CONFIG', '');
%!   delete(ini);
%! end_unwind_protect

%!shared h
%! h = qda7720_call('init', 'VXI0::8::INSTR', 1, 1);

%!test
%! % Outputs without the status, in the plug-in's classes.
%! assert(class(h), 'uint32');
%! qda7720_call('setSpan', h, 1, 5000);
%! assert(qda7720_call('getSpan', h, 1), 5000);
%! qda7720_call('setBlocksize', h, 1, 'BLOCKSIZE_MIN');
%! assert(class(qda7720_call('getBlocksize', h, 1)), 'int32');
%! [lo, hi, default, step] = qda7720_call('getSpanLimits', h, 1);
%! assert(hi >= lo);
%! [las, n, names] = qda7720_call('find', 0, 8, 256);
%! assert(las(1), int32(8));
%! assert(n, int32(1));
%! assert(names, 'VXI0::8::INSTR');

%!test
%! % An out-of-range setting: command, status in decimal and hex, the
%! % driver's text and its detail with the value and the maximum.
%! try
%!   qda7720_call('setRange', h, 1, 100);
%!   error('no error raised');
%! catch err
%!   assert(err.identifier, 'qda7720:driverOutOfRange');
%!   assert(err.message, ['qda7720(''setRange'') failed: status -1074001662 (0xBFFC0902, ' ...
%!                        'ERR_OUT_OF_RANGE): Parameter value out of range; ' ...
%!                        'detail: setRange: 100 is above the maximum 30']);
%! end

%!test
%! % Each failure carries its own detail, not an earlier one's.
%! try
%!   qda7720_call('setSpan', h, 1, 1e6);
%!   error('no error raised');
%! catch err
%!   assert(err.identifier, 'qda7720:driverOutOfRange');
%!   assert(~isempty(strfind(err.message, 'detail: setSpan: 1000000 is above the maximum 78125')));
%! end
%! try
%!   qda7720_call('setSineFreq', h, 1, 100);
%!   error('no error raised');
%! catch err
%!   assert(err.identifier, 'qda7720:driverWrongChannelType');
%!   assert(~isempty(strfind(err.message, 'detail: setSineFreq: channel 1 is an input channel')));
%! end

%!error <Unknown channel or group id> v = qda7720_call('getSpan', h, 77);
%!error id=qda7720:driverUnknownId v = qda7720_call('getSpan', h, 77);
%!error id=qda7720:driverMeasState [data, n] = qda7720_call('readFloat64Data', h, 1, 'TIME_DATA', 16, 'NO_WAIT_FLAG');

%!test
%! % Commands without a session: the driver's text, no detail.
%! try
%!   s = qda7720_call('init', 'VXI0::9::INSTR', 1, 1);
%!   error('no error raised');
%! catch err
%!   assert(err.identifier, 'qda7720:driverResourceNotFound');
%!   assert(err.message, ['qda7720(''init'') failed: status -1073807343 (0xBFFF0011, ' ...
%!                        'ERR_RESOURCE_NOT_FOUND): No module at this resource']);
%! end
%!error id=qda7720:driverBadResourceName s = qda7720_call('initA', 'GPIB0::8::INSTR', 1, 1);
%!error id=qda7720:driverResourceNotFound [las, n, names] = qda7720_call('find', 1, 8, 256);

%!test
%! % The plug-in's own faults pass through unchanged; options need no status.
%! try
%!   v = qda7720_call('getSpan', h);
%!   error('no error raised');
%! catch err
%!   assert(isempty(strfind(err.identifier, 'qda7720:driver')));
%!   assert(~isempty(strfind(err.message, 'Incorrect number of parameters.')));
%! end
%! assert(qda7720_call('-charBufLen'), qda7720('-charBufLen'));
%! assert(qda7720_call('-constant', 'CHANNEL_ON'), qda7720('-constant', 'CHANNEL_ON'));

%!error <Name not a valid call> qda7720_call('noSuchCommand', h);
%!error <First argument must be a string> qda7720_call(5, h);

%!test
%! qda7720_call('close', h);
%! try
%!   v = qda7720_call('getSpan', h, 1);
%!   error('no error raised');
%! catch err
%!   assert(err.identifier, 'qda7720:driverInvalidSession');
%!   assert(~isempty(strfind(err.message, 'Invalid session: not open, or already closed')));
%! end

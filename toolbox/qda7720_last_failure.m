function failure = qda7720_last_failure(record)
%QDA7720_LAST_FAILURE  The last failure of a checked call, as data.
%   failure = qda7720_last_failure() returns what the last error raised by
%   qda7720_call or qda7720_open was about, as a struct with the fields
%     command     the driver command, e.g. 'setRange'
%     status      the driver's status (double), [] for a call the plug-in
%                 refused before it reached the driver
%     name        the driver's symbolic name of the status
%                 ('ERR_OUT_OF_RANGE'), or the plug-in's fault
%                 ('parameterCount'); '' for a status the driver does not
%                 document
%     text        the driver's text for the status, or the plug-in's fixed
%                 text
%     detail      the driver's detail of this failure ('' when it has none)
%     identifier  the identifier of the error raised
%     message     the message of the error raised
%   Before any failure every field is empty. Driver warnings (positive
%   statuses) are no failures and leave it unchanged.
%
%   Example:
%     [h, closer] = qda7720_open('VXI0::8::INSTR');
%     try
%       qda7720_call('setRange', h, 1, 100);
%     catch
%       f = qda7720_last_failure();
%       fprintf('%s failed with %d (%s): %s\n', f.command, f.status, f.name, f.detail);
%     end
%
%   (qda7720_last_failure(record) with a struct of these fields is how the
%   checked calls keep it.)
%
%   See also qda7720_call, qda7720_open.

  persistent last;
  if isempty(last)
    last = struct('command', '', 'status', [], 'name', '', 'text', '', 'detail', '', ...
                  'identifier', '', 'message', '');
  end
  if nargin > 0
    last = record;
  end
  failure = last;
end

%!test
%! % A driver error: its status, name, text and detail as data.
%! [h, closer] = qda7720_open('VXI0::8::INSTR');
%! try
%!   qda7720_call('setRange', h, 1, 100);
%!   error('no error raised');
%! catch err
%!   f = qda7720_last_failure();
%!   assert(f.command, 'setRange');
%!   assert(f.status, -1074001662);
%!   assert(class(f.status), 'double');
%!   assert(f.name, 'ERR_OUT_OF_RANGE');
%!   assert(f.text, 'Parameter value out of range');
%!   assert(f.detail, 'setRange: 100 is above the maximum 30');
%!   assert(f.identifier, err.identifier);
%!   assert(f.message, err.message);
%! end

%!test
%! % A refused call: no status, the plug-in's fault and text.
%! [h, closer] = qda7720_open('VXI0::8::INSTR');
%! try
%!   v = qda7720_call('getSpan', h);
%!   error('no error raised');
%! catch err
%!   f = qda7720_last_failure();
%!   assert(f.command, 'getSpan');
%!   assert(f.status, []);
%!   assert(f.name, 'parameterCount');
%!   assert(f.text, 'Incorrect number of parameters.');
%!   assert(f.identifier, 'qda7720:parameterCount');
%!   assert(f.message, err.message);
%! end

%!test
%! % A later success or warning leaves the last failure as it was.
%! [h, closer] = qda7720_open('VXI0::8::INSTR');
%! try
%!   qda7720_call('setSpan', h, 1, 1e6);
%! catch
%! end
%! qda7720_call('setSpan', h, 1, 5000);
%! assert(qda7720_last_failure().command, 'setSpan');
%! assert(qda7720_last_failure().status, -1074001662);

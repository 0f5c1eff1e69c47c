function varargout = minimal_checked_call(command, varargin)
% The floor of bench/checked_call.m: the least a function over qda7720 can
% do to return the outputs without the status and stop on a driver error
% (no identifiers, no texts, as many outputs as asked for).
  out = cell(1, nargout + 1);
  [out{:}] = qda7720(command, varargin{:});
  if out{1} < 0
    error('driver status %d', out{1});
  end
  varargout = out(2:end);
end
